// Any bytes given to the workbook reader end in a result or a FormatError.
#include "engine/format_error.h"
#include "engine/xlsx_reader.h"

#include "tests/support/xlsx_builder.h"

#include <cstdint>
#include <cstring>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        engine::readXlsxGrids(bytes);
    } catch (const engine::FormatError &) {}
    try {
        engine::readXlsx(bytes);
    } catch (const engine::FormatError &) {}
    return 0;
}

// Byte mutations of a ZIP archive rarely get past its checksums. Most of the
// time, mutate one member (its bytes or its name) and pack the archive again,
// stored, so that the XML readers see the change.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 5 != 0) {
        try {
            QList<testsupport::ZipMember> members =
                testsupport::zipMembers(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
            if (!members.isEmpty()) {
                auto &[name, content] = members[qsizetype(random() % size_t(members.size()))];
                const bool renaming = random() % 8 == 0;
                QByteArray target = renaming ? name.toUtf8() : content;
                const size_t used = size_t(target.size());
                target.resize(qsizetype(std::max<size_t>(used * 2, 64)));
                target.resize(qsizetype(
                    LLVMFuzzerMutate(reinterpret_cast<uint8_t *>(target.data()), used, size_t(target.size()))));
                if (renaming)
                    name = QString::fromUtf8(target);
                else
                    content = target;
                const QByteArray packed = testsupport::zipArchive(members, true);
                if (size_t(packed.size()) <= maxSize) {
                    std::memcpy(data, packed.constData(), size_t(packed.size()));
                    return size_t(packed.size());
                }
            }
        } catch (const std::exception &) {
            // Not an archive (any more): mutate its bytes instead.
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
