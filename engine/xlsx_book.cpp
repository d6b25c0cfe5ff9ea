/*
 * Loads what the worksheets of a workbook share, so that cells can be turned into text: the string
 * table, the date flags of the styles, the date system and the sheet paths. The constructor does
 * this in one go, and its part reads draw on the archive's unpacked-size budget. Sheet paths come
 * from joining the workbook's sheet elements with the relationship targets by id. Afterwards
 * spendCells keeps count of the cells a read may still hold.
 */
#include "engine/xlsx_book_p.h"

#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_sax_p.h"
#include "engine/xlsx_styles_p.h"
#include "engine/xlsx_xml_p.h"

#include <QHash>

namespace engine {

namespace {

// Every "si" element gives one entry: the text of its runs, phonetic runs left
// out. Text counts once, for the innermost entry, however the file nests.
class SharedStringsReader final : public XlsxSaxHandler {
public:
    // The table of the part at this path, empty when the workbook lacks it.
    QStringList read(XlsxArchive &archive, const QString &path)
    {
        if (!readXlsxPart(archive, path, *this))
            return {};
        // Unescaping waits until an entry is complete, so an escape split between two runs is seen
        // whole.
        for (QString &entry : m_table)
            entry = unescapedText(entry);
        return std::move(m_table);
    }

private:
    struct Frame {
        bool phonetic;
        bool item;
        bool run;
    };

    void startElement(QByteArrayView name, const char **) override
    {
        const bool parentPhonetic = !m_frames.empty() && m_frames.back().phonetic;
        const bool item = isText(name, "si");
        if (item) {
            m_openItems.push_back(m_table.size());
            m_table.append(QString());
        }
        // Only the direct parent is tested for being phonetic: a "t" right under "rPh" is dropped,
        // one under "r" is kept.
        const bool run = !m_openItems.empty() && !parentPhonetic && isText(name, "t");
        if (run) {
            // Text gathered so far belongs to the outer run, so it is handed over before the new
            // run becomes the innermost.
            flushText();
            m_runTargets.push_back(m_openItems.back());
        }
        m_frames.push_back({isText(name, "rPh"), item, run});
    }

    void endElement() override
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.run) {
            flushText();
            m_runTargets.pop_back();
        }
        if (frame.item)
            m_openItems.pop_back();
    }

    void characters(QByteArrayView text) override
    {
        if (!m_runTargets.empty())
            m_text.add(text);
    }

    // Called before the innermost run changes.
    void flushText()
    {
        if (!m_text.isEmpty())
            m_text.moveInto(m_table[m_runTargets.back()]);
    }

    QStringList m_table;
    std::vector<Frame> m_frames;
    // Positions in m_table rather than references, since appending an entry can move the strings.
    std::vector<qsizetype> m_openItems;
    std::vector<qsizetype> m_runTargets;
    GatheredText m_text;  // for the innermost run
};

QHash<QString, QString> readRelationships(const QByteArray &text)
{
    XlsxXml xml(text);
    QHash<QString, QString> targets;
    while (xml.next()) {
        if (xml.isStartElement() && xml.elementName() == u"Relationship") {
            const QXmlStreamAttributes attributes = xml.attributes();
            targets.insert(attributeOf(attributes, u"Id").value_or(QStringView()).toString(),
                           attributeOf(attributes, u"Target").value_or(QStringView()).toString());
        }
    }
    return targets;
}

// The first attribute whose local name is "id", in whatever namespace.
std::optional<QStringView> relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        // A prefix, as in "r:id", is ignored, while "sheetId" has another local name and does not
        // match.
        if (attribute.name() == u"id")
            return attribute.value();
    }
    return std::nullopt;
}

}  // namespace

XlsxBook::XlsxBook(const QByteArray &bytes, const XlsxLimits &limits)
    : archive(bytes, limits)
    , m_cellsLeft(limits.cells)
{
    sharedStrings = SharedStringsReader().read(archive, QStringLiteral("xl/sharedStrings.xml"));
    if (const auto text = archive.part(QStringLiteral("xl/styles.xml")))
        dateStyles = readDateStyles(*text);
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    const QString relationshipsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Both parts are needed: without either one the paths stay empty and the fallback below
    // applies. The check also means that the parts dereferenced here exist.
    if (archive.contains(workbookName) && archive.contains(relationshipsName)) {
        const QHash<QString, QString> targets = readRelationships(*archive.part(relationshipsName));
        XlsxXml xml(*archive.part(workbookName));
        bool propertiesRead = false;
        while (xml.next()) {
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.elementName() == u"workbookPr" && !propertiesRead) {
                const auto flag = attributeOf(attributes, u"date1904");
                date1904 = flag == u"1" || flag == u"true";
                propertiesRead = true;
            } else if (xml.elementName() == u"sheet") {
                const auto id = relationshipId(attributes);
                const auto target = id ? targets.constFind(id->toString()) : targets.cend();
                if (target == targets.cend())
                    continue;
                // A leading slash means the path starts at the archive root: "/xl/a.xml" becomes
                // "xl/a.xml", and so does the relative "a.xml".
                sheetPaths.append(target->startsWith(u'/') ? target->mid(1) : QStringLiteral("xl/") + *target);
            }
        }
    }
    const QString firstSheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (sheetPaths.isEmpty() && archive.contains(firstSheet))
        sheetPaths.append(firstSheet);
}

bool XlsxBook::isDateStyle(qint64 styleIndex) const
{
    // An index out of range, such as the -1 the grid reader passes for a cell without a style,
    // counts as not a date.
    return styleIndex >= 0 && styleIndex < qint64(dateStyles.size()) && dateStyles[size_t(styleIndex)];
}

void XlsxBook::spendCells(qint64 count)
{
    // Compared before subtracting, so a refused count leaves the budget untouched: with 5 left, 5
    // passes and 6 throws.
    if (count > m_cellsLeft)
        failXlsx(XlsxFault::TooLarge);
    m_cellsLeft -= count;
}

}  // namespace engine
