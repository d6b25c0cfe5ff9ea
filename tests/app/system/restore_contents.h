#pragma once

// What the restore crash test's child writes: generation g restores documents
// and files that repeat g throughout; odd generations carry no logo, so that a
// restore also deletes.
#include "app/system/backup_record_p.h"

namespace restoretest {

inline QByteArray fileOfGeneration(const QString &name, int generation)
{
    return QByteArray(2 * 1024 * 1024 + name.size(), char('a' + generation % 26));
}

inline bool hasLogo(int generation)
{
    return generation % 2 == 0;
}

inline app::BackupRestore restoreOfGeneration(int generation)
{
    app::BackupRestore restore;
    for (const QString &name : app::backupDocuments())
        restore.documents.emplace_back(
            name, platform::Json{{"gen", generation}, {"payload", platform::Json(std::vector<int>(4000, generation))}});
    for (const QString &name : app::backupFiles()) {
        const bool kept = name != u"logo.png" || hasLogo(generation);
        restore.files.emplace_back(name, kept ? std::optional(fileOfGeneration(name, generation)) : std::nullopt);
    }
    return restore;
}

}  // namespace restoretest
