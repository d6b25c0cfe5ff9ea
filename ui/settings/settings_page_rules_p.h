#pragma once

// What the phone and tablet settings page decides without widgets: the texts
// of its tiles, and which of its four text fields it writes back.
#include "app/storage/erp_file.h"
#include "app/storage/settings.h"

#include <QString>

#include <array>
#include <optional>

namespace ui {

QString erpTileTitle(app::ErpFile file);
// The imported file's name and count, else what the file should hold.
QString erpTileSubtitle(const app::Settings &settings, app::ErpFile file);
// Only a recorded customers file can be removed; the items file is required.
bool offersRemoval(const app::Settings &settings, app::ErpFile file);

QString notItemsSubtitle(qsizetype count);
QString mailTileTitle(const app::Settings &settings, const QString &sourceLabel);
QString mailTileSubtitle();
QString secondMailSubtitle(const app::Settings &settings);
QString relayTileSubtitle(const app::Settings &settings);
QString pylonTileSubtitle(const app::Settings &settings, bool ready, bool bridge);
QString aiTileSubtitle(const app::Settings &settings);
// The account line (while signed in) over the support address.
QString aboutSubtitle(const std::optional<QString> &accountEmail);

// The four plain text fields. Only a field the user edited is written back,
// so a page left open over a restore or another screen's save never puts the
// old values back; the others follow the stored settings.
class BasicsForm {
public:
    enum Field { officeEmail, salesName, sharedDomains, companyName };
    static constexpr std::array fields{officeEmail, salesName, sharedDomains, companyName};

    explicit BasicsForm(const app::Settings &settings);

    const QString &text(Field field) const { return m_texts[field]; }
    void edit(Field field, const QString &text);
    bool edited() const;

    // The stored values in every field the user has not edited.
    void refill(const app::Settings &settings);
    // The settings with the edited fields written in; none when nothing was edited.
    std::optional<app::Settings> applied(app::Settings settings) const;
    // The edits sent are stored: those fields follow the settings again,
    // unless they were edited once more meanwhile.
    void saved(const BasicsForm &sent);

private:
    static QString storedText(const app::Settings &settings, Field field);

    std::array<QString, 4> m_texts;
    std::array<bool, 4> m_edited{};
};

}  // namespace ui
