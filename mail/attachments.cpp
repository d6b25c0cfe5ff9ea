/*
 * Collects text lines and notes from a mail's attachments, along with those handed to addText. add
 * chooses by extension: images go to readByAi, tables and PDFs to readDocument, which passes a PDF
 * without text on to readByAi. Results build up in m_lines and m_notes as each read finishes, so
 * the object must outlive a running add, and awaiting the adds one by one keeps the lines in
 * attachment order.
 */
#include "mail/attachments.h"

#include "mail/csv_table.h"
#include "mail/pdf_text.h"

#include "base/user_error.h"
#include "platform/http_reply.h"

#include <exception>

namespace mail {

namespace {

constexpr qsizetype smallestPhotoRead = 30001;

const QStringList imageExtensions = {
    QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".tif"),
    QStringLiteral(".tiff"), QStringLiteral(".bmp"),  QStringLiteral(".gif"),
};
const QStringList tableExtensions = {
    QStringLiteral(".xlsx"),
    QStringLiteral(".xlsm"),
    QStringLiteral(".xls"),
    QStringLiteral(".csv"),
};
// Invitations, cards, signatures and the like carry no order.
const QStringList passedOver = {
    QStringLiteral(".ics"),  QStringLiteral(".vcf"), QStringLiteral(".txt"), QStringLiteral(".htm"),
    QStringLiteral(".html"), QStringLiteral(".eml"), QStringLiteral(".p7s"), QStringLiteral(".asc"),
};

}  // namespace

// Assigning through the returned reference sets the hook that Attachments takes up when
// constructed.
AiReadingHook &aiReadingHook()
{
    static AiReadingHook hook;
    return hook;
}

// The result is in lower case with its dot, as the lists above are written: "Order.v2.XLSX" gives
// ".xlsx". A dot in a folder name doesn't count, and a file name that has no dot or starts with
// one, such as ".csv", has no extension.
QString fileExtension(const QString &name)
{
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QStringView last = QStringView(name).sliced(slash + 1);
    if (!last.contains(u'.') || last.startsWith(u'.'))
        return {};
    return name.sliced(name.lastIndexOf(u'.')).toLower();
}

Attachments::Attachments() : m_hook(aiReadingHook())
{}

QCoro::Task<> Attachments::add(QString name, QByteArray bytes, QString typeExtension)
{
    // Named attachments count too, so a nameless third one becomes "att3".
    ++m_added;
    if (name.isEmpty())
        name = QStringLiteral("att%1").arg(m_added);
    QString extension = fileExtension(name);
    // Used as given, so it has to come in lower case with its dot to match the lists.
    if (extension.isEmpty())
        extension = typeExtension;
    if (imageExtensions.contains(extension)) {
        // An image of 30000 bytes or fewer is skipped without a note.
        if (bytes.size() >= smallestPhotoRead) {
            QCoro::Task<> reading = readByAi(name, bytes);
            co_await std::move(reading);
        }
    } else if (tableExtensions.contains(extension) || extension == u".pdf") {
        QCoro::Task<> reading = readDocument(name, bytes, extension);
        co_await std::move(reading);
    } else if (!passedOver.contains(extension)) {
        m_notes.append(base::UserText(QStringLiteral("{0}: τύπος αρχείου που δεν διαβάζεται"), {name}));
    }
}

void Attachments::addText(const QStringList &lines, const Notes &notes)
{
    m_lines += lines;
    m_notes += notes;
}

QCoro::Task<> Attachments::readDocument(QString name, QByteArray bytes, QString extension)
{
    // A failure is kept past the try and ends up as a note, so add still returns normally and the
    // caller can go on to the next attachment.
    std::exception_ptr failure;
    bool scanned = false;
    try {
        if (extension == u".pdf") {
            QCoro::Task<PdfText> reading = pdfLines(bytes, 3.0, 3.0);
            const PdfText found = co_await std::move(reading);
            m_lines += found.lines;
            // No text in the pages read counts as a scan. A 12-page PDF with 10 pages read and no
            // text gets the note on pages and then goes to readByAi with all its bytes.
            scanned = found.lines.isEmpty();
            if (found.pagesRead < found.pageCount)
                m_notes.append(
                    base::UserText(QStringLiteral("{0}: διαβάστηκαν μόνο οι πρώτες {1} σελίδες από {2}"),
                                   {name, QString::number(found.pagesRead), QString::number(found.pageCount)}));
        } else {
            // A workbook of many rows takes a while to read: a large one is read
            // off the UI thread, as a large message is.
            QCoro::Task<QStringList> reading =
                platform::readReply(bytes.size(), [bytes, extension] { return tableLines(bytes, extension); });
            // Added only once the read has succeeded, so a failed table leaves no partial lines.
            m_lines += co_await std::move(reading);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_notes.append(
            base::UserText(QStringLiteral("{0}: σφάλμα ανάγνωσης ({1})"), {name, base::userErrorOf(failure).text()}));
    } else if (scanned) {
        QCoro::Task<> reading = readByAi(name, bytes);
        co_await std::move(reading);
    }
}

QCoro::Task<> Attachments::readByAi(QString name, QByteArray bytes)
{
    if (!m_hook) {
        m_notes.append(
            base::UserText(QStringLiteral("{0}: εικόνα ή σαρωμένο έγγραφο, δεν διαβάστηκε (ενεργοποιήστε την "
                                          "«Ανάγνωση χειρόγραφων» στις Ρυθμίσεις)"),
                           {name}));
        co_return;
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<AiReading> reading = m_hook(bytes, name);
        const AiReading read = co_await std::move(reading);
        m_lines += read.lines;
        // Written even when the reading found nothing, with 0 as the count.
        m_notes.append(base::UserText(QStringLiteral("{0}: διαβάστηκε με AI ({1} γραμμές). Ελέγξτε τις ποσότητες."),
                                      {name, QString::number(read.lines.size())}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        m_notes.append(
            base::UserText(QStringLiteral("{0}: δεν διαβάστηκε ({1})"), {name, base::userErrorOf(failure).text()}));
}

}  // namespace mail
