// Messages to lines: a 2 MB HTML mail (Outlook-like, quoted-printable) and a
// 5 MB message with attachments (CSV, workbook, PDF, photo). Besides the time,
// each reports "peak_MB": how far one reading raised the heap in use. And the
// text of a PDF of 100,000 pages, which the page cap bounds.
#include "mail/mime_message.h"
#include "mail/pdf_text.h"

#include "tests/support/xlsx_builder.h"

#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Builds large messages and a PDF in memory, then times how the mail reader turns them into lines.
// Both messages go through readMessage, which first reads once while a second thread samples the
// heap, and only then runs the timed loop. The PDF skips the message parser and goes straight to
// mail::pdfLines. The inputs use counters and a fixed random seed, so their generated parts repeat
// from run to run.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps directly in hblkhd and not in uordblks, so buffers of
    // megabytes need both.
    return info.uordblks + info.hblkhd;
}

// Megabytes by which one reading raised the heap in use at its peak, sampled
// every 200 microseconds from a thread of its own.
double peakGrowthMb(const QByteArray &message)
{
    const size_t before = heapInUse();
    std::atomic<bool> reading = true;
    // Starting at the level before the reading keeps the unsigned subtraction at the end from
    // going below zero.
    std::atomic<size_t> peak = before;
    std::thread sampler([&] {
        while (reading) {
            // Only this thread writes the peak, so the separate load and store lose no update.
            peak = std::max(peak.load(), heapInUse());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The result stays alive until the sampler has stopped, so the lines it holds count towards
    // the peak as well as the parser's working memory.
    const mail::MailRead read = QCoro::waitFor(mail::parseMessage(message));
    benchmark::DoNotOptimize(read);
    // The flag must fall before the join, or the sampler would loop for ever; the peak is read
    // after the join, when it can no longer change.
    reading = false;
    sampler.join();
    return double(peak - before) / (1024.0 * 1024.0);
}

// Breaks base64 into the lines of at most 76 characters that MIME allows: 100 characters give one
// line of 76 and one of 24. Each line ends in CRLF, the last too, which attachment relies on.
QByteArray folded(const QByteArray &base64)
{
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray quotedPrintable(const QByteArray &bytes)
{
    QByteArray out;
    qsizetype column = 0;
    for (const char c : bytes) {
        // Where char is signed, a UTF-8 byte such as 0xCE would be negative; as uchar it gives the
        // two hex digits of =CE.
        const auto byte = uchar(c);
        const QByteArray piece = (byte >= 33 && byte <= 126 && byte != '=') || byte == ' '
                                     ? QByteArray(1, c)
                                     : "=" + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        // A newline stays a real line break, and the piece made for it above is dropped.
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        // The soft break's own = needs a column, so 75 here keeps lines within the 76 that
        // quoted-printable allows. At column 74 a three-character escape would reach 77, so it
        // moves whole to the next line.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    }
    return out;
}

// Ends after the Content-Type line without the blank line that closes the headers, so that
// htmlMail can add its transfer encoding; the caller writes the blank line.
QByteArray headers(const char *contentType)
{
    return QByteArray("From: =?utf-8?B?zprOrM6yzrEgzp3Or866zr/Pgg==?= <nikos@example.gr>\r\n"
                      "Subject: =?utf-8?B?zqDOsc+BzrHOs86zzrXOu86vzrE=?=\r\nMIME-Version: 1.0\r\nContent-Type: ")
           + contentType + "\r\n";
}

QByteArray htmlMail()
{
    QByteArray html = "<html><head><style>p.MsoNormal{margin:0cm;font-family:Calibri}</style></head><body>"
                      "<div class=WordSection1><p class=MsoNormal>Καλημέρα σας,<o:p></o:p></p><table>";
    // The size is that of the HTML before encoding; the message is larger, since each byte of a
    // Greek letter becomes three characters.
    for (int row = 0; html.size() < 2 * 1024 * 1024; ++row) {
        html += "<tr><td style='padding:0cm 5.4pt'><p class=MsoNormal>A" + QByteArray::number(row)
                + "<o:p></o:p></p></td><td><p class=MsoNormal>Νερό&nbsp;500ml &amp; σόδα&#150;"
                + QByteArray::number(row % 40) + " κιβ</p></td></tr>\n";
    }
    html += "</table><!-- end --></div></body></html>";
    return headers("text/html; charset=utf-8") + "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
           + quotedPrintable(html);
}

// Opens with the delimiter of the boundary "mix" that attachmentsMail declares; the two must
// agree. The folded body ends in CRLF, so the next delimiter starts on a line of its own.
QByteArray attachment(const char *type, const char *name, const QByteArray &bytes)
{
    return QByteArray("--mix\r\nContent-Type: ") + type + "\r\nContent-Transfer-Encoding: base64\r\n"
           + "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n" + folded(bytes.toBase64());
}

QByteArray attachmentsMail()
{
    QByteArray csv = "Κωδικός;Περιγραφή;Ποσότητα\r\n";
    // The CSV and the photo make up most of the message: 3,584,000 bytes together, about 4.9
    // million once in base64 with line ends.
    for (int row = 0; csv.size() < 1500 * 1024; ++row)
        csv += "A" + QByteArray::number(row) + ";Χυμός πορτοκάλι 1L;" + QByteArray::number(row % 24) + "\r\n";
    QList<QStringList> rows;
    for (int row = 0; row < 8000; ++row)
        rows.append({QStringLiteral("B%1").arg(row), QStringLiteral("Μπύρα Άλφα 500ml"), QString::number(row % 10)});
    QFile pdf(QStringLiteral(BREVANTO_SOURCE_DIR "/tests/fixtures/pdf/order.pdf"));
    pdf.open(QIODevice::ReadOnly);
    // Left uninitialized because fillRange overwrites all of it: 2,048,000 bytes are exactly
    // 512,000 values of four bytes.
    QByteArray photo(2000 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    QByteArray message = headers("multipart/mixed; boundary=mix")
                         + "\r\n--mix\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                         + QStringLiteral("Καλημέρα,\r\nη παραγγελία στα συνημμένα.\r\n").toUtf8();
    message += attachment("text/csv", "order.csv", csv);
    message += attachment("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "order.xlsx",
                          testsupport::XlsxBuilder().sheet(rows).build());
    message += attachment("application/pdf", "order.pdf", pdf.readAll());
    message += attachment("image/jpeg", "photo.jpg", photo);
    return message + "--mix--\r\n";
}

void readMessage(benchmark::State &state, const QByteArray &message)
{
    // Measured on the first reading, before later ones reuse the memory it freed.
    state.counters["peak_MB"] = peakGrowthMb(message);
    for (auto _ : state) {
        const mail::MailRead read = QCoro::waitFor(mail::parseMessage(message));
        benchmark::DoNotOptimize(read);
    }
    state.counters["message_MB"] = double(message.size()) / (1024.0 * 1024.0);
}

void HtmlMailToLines(benchmark::State &state)
{
    // The library may call this function several times while it settles the number of iterations;
    // the static message is built once.
    static const QByteArray message = htmlMail();
    readMessage(state, message);
}
BENCHMARK(HtmlMailToLines)->Unit(benchmark::kMillisecond);

void MessageWithAttachmentsToLines(benchmark::State &state)
{
    static const QByteArray message = attachmentsMail();
    readMessage(state, message);
}
BENCHMARK(MessageWithAttachmentsToLines)->Unit(benchmark::kMillisecond);

// A PDF of `pages` pages, each with one line of the standard Helvetica.
QByteArray pdfOfPages(int pages)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Writes the next object and notes where it starts. Numbers follow the order of the calls,
    // from 1, so the references written by hand below hold only while that order stays.
    const auto object = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    // After the three shared objects each page takes two numbers, itself and its content: page 0
    // is 4 and 5, page 1 is 6 and 7.
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(4 + 2 * page) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 0; page < pages; ++page) {
        const QByteArray text = "BT /F1 12 Tf 20 50 Td (page " + QByteArray::number(page + 1) + ") Tj ET";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents "
               + QByteArray::number(5 + 2 * page) + " 0 R >>");
        object("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    const qsizetype xref = out.size();
    // The count includes the free entry 0, so 100,000 pages with 200,003 objects give 200,004.
    // Every entry must be exactly 20 bytes, hence the padded offsets and the space before each
    // newline.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Read to the page cap; with every page read (the cap raised past the page
// count) this file took 544 s.
void PdfOfManyPagesToLines(benchmark::State &state)
{
    static const QByteArray pdf = pdfOfPages(100000);
    for (auto _ : state) {
        const mail::PdfText text = QCoro::waitFor(mail::pdfLines(pdf));
        benchmark::DoNotOptimize(text);
        // Set inside the loop because the result lives only there; each iteration overwrites the
        // same figure.
        state.counters["pages_read"] = text.pagesRead;
    }
}
BENCHMARK(PdfOfManyPagesToLines)->Unit(benchmark::kMillisecond);

}  // namespace
