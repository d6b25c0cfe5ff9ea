#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

class CatalogWords;

// One product of the ERP items export. The texts that the matcher and the
// search compare are derived when the item is made and never change, so one
// item can be read by the UI thread and a background worker at once.
class Item {
public:
    struct Fields {
        QString code;       // trimmed, never empty
        QString name{};     // trimmed, may be empty
        QString aux{};      // auxiliary code
        QString factory{};  // manufacturer's code
        QString barcode{};
        QString supplier{};  // shown, never searched
        bool active = true;
        std::optional<double> piecesPerBox{};  // whole values are whole numbers
    };

    // A pieces-per-box value that is not a finite number above 0 counts as none.
    // Items made with the same catalog words work out each word once and
    // share their equal words.
    explicit Item(Fields fields, CatalogWords *words = nullptr);

    const QString &code() const { return m_fields.code; }
    const QString &name() const { return m_fields.name; }
    const QString &aux() const { return m_fields.aux; }
    const QString &factory() const { return m_fields.factory; }
    const QString &barcode() const { return m_fields.barcode; }
    const QString &supplier() const { return m_fields.supplier; }
    bool active() const { return m_fields.active; }
    std::optional<double> piecesPerBox() const { return m_fields.piecesPerBox; }

    // oneScript(name).
    const QString &nname() const { return m_nname; }
    // canon(nname): the form every fuzzy comparison uses.
    const QString &cname() const { return m_cname; }
    // Whether the search text (nname, cname and the norm of the four codes,
    // joined by spaces) holds a text without spaces. That cannot cross a
    // space, so the parts are searched one by one and never joined.
    bool searchTextHolds(QStringView part) const
    {
        // A query is canonical, so its words are found in cname most often.
        return m_cname.contains(part) || m_nname.contains(part) || codesHold(part);
    }
    // meaningful(name): the words that identify the item.
    const QStringList &words() const { return m_words; }

    // The same item (derived texts included) with other pieces per box.
    Item withPiecesPerBox(std::optional<double> piecesPerBox) const;

private:
    bool codesHold(QStringView part) const;

    Fields m_fields;
    QString m_nname;
    QString m_cname;
    // Most codes are their own norm and are searched as they are, with no
    // text of their own; the norms of the others are joined by spaces.
    quint8 m_plainCodes = 0;  // bit i: code i of code, aux, factory, barcode is its own norm
    QString m_otherCodesNorm;
    QStringList m_words;
};

// Pieces per box from outside input: a finite number above 0, else none.
std::optional<double> validPiecesPerBox(std::optional<double> value);

}  // namespace engine
