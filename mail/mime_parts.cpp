#include "mail/mime_tree_p.h"

#include "mail/charsets_p.h"
#include "mail/mime_header.h"
#include "mail/mime_header_p.h"

#include "engine/white_space.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <set>

namespace mail {

namespace {

struct Freed {
    void operator()(gpointer memory) const { g_free(memory); }
};

QString fromRaw(const char *raw)
{
    return raw ? decodeUnlabelled(QByteArray(raw)).text : QString();
}

// A Content-Type without a subtype ("text") is no valid type, which RFC 2045
// reads as plain text.
bool lacksSubtype(GMimeObject *object)
{
    const std::optional<QString> type = rawHeader(object, "Content-Type");
    return type && !type->section(u';', 0, 0).contains(u'/');
}

QString mainType(const QString &type)
{
    return type.section(u'/', 0, 0);
}

QString subType(const QString &type)
{
    return type.section(u'/', -1);
}

QString typeParameter(GMimeObject *object, const char *name)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    return type ? fromRaw(g_mime_content_type_get_parameter(type, name)) : QString();
}

bool isAttachment(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

QString contentId(GMimeObject *object)
{
    return rawHeader(object, "Content-Id").value_or(QString());
}

QList<GMimeObject *> children(GMimeObject *object)
{
    QList<GMimeObject *> parts;
    if (!GMIME_IS_MULTIPART(object))
        return parts;
    GMimeMultipart *multipart = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
        parts.append(g_mime_multipart_get_part(multipart, i));
    return parts;
}

// The root of a multipart/related: the child its "start" names, else the first.
GMimeObject *relatedRoot(GMimeObject *object, const QList<GMimeObject *> &parts)
{
    const QString start = typeParameter(object, "start");
    if (!start.isEmpty()) {
        for (GMimeObject *part : parts) {
            if (contentId(part) == start)
                return part;
        }
    }
    return parts.first();
}

QByteArray streamBytes(GMimeStream *stream)
{
    const GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

QString transferEncoding(GMimeObject *object)
{
    return rawHeader(object, "Content-Transfer-Encoding").value_or(QString()).toLower();
}

GMimeDataWrapper *contentOf(GMimeObject *object)
{
    return GMIME_IS_PART(object) ? g_mime_part_get_content(GMIME_PART(object)) : nullptr;
}

// The body of a leaf part as it stands in the message, before its transfer decoding.
std::optional<QByteArray> rawBody(GMimeObject *object)
{
    GMimeDataWrapper *content = contentOf(object);
    if (!content)
        return std::nullopt;
    const Owned<GMimeStream> out(g_mime_stream_mem_new());
    GMimeStream *raw = g_mime_data_wrapper_get_stream(content);
    g_mime_stream_reset(raw);
    g_mime_stream_write_to_stream(raw, out.get());
    return streamBytes(out.get());
}

bool isBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=';
}

// Base64 as mail carries it: lines of its letters alone (white space at their
// ends aside), together a multiple of 4 long. A plain sentence has spaces in
// its lines, or letters outside the alphabet.
bool isBase64Text(const QByteArray &bytes)
{
    qsizetype letters = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!std::all_of(trimmed.begin(), trimmed.end(), isBase64Letter))
            return false;
        letters += trimmed.size();
    }
    return letters % 4 == 0;
}

bool hasEightBitBytes(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) >= 0x80; });
}

// The bytes of a text part. One labelled base64 that holds letters outside the
// alphabet was never encoded: its text is read as it stands.
QByteArray textBytes(GMimeObject *object, Notes &notes)
{
    if (transferEncoding(object) == u"base64") {
        std::optional<QByteArray> raw = rawBody(object);
        if (raw && !isBase64Text(*raw)) {
            notes.append(base::UserText(QStringLiteral("Το κείμενο του μηνύματος δηλώνεται ως base64 αλλά δεν είναι· "
                                                       "διαβάστηκε όπως είναι: ελέγξτε τους χαρακτήρες.")));
            return *std::move(raw);
        }
    }
    return bodyBytes(object).value_or(QByteArray());
}

// Depth first, the first plain-text part wins; HTML serves when there is none.
void collectBody(GMimeObject *object, int depth, GMimeObject *&html, GMimeObject *&plain)
{
    if (plain || depth > maxMimeDepth || isAttachment(object))
        return;
    const QString type = mediaType(object);
    if (mainType(type) == u"text") {
        if (subType(type) == u"plain")
            plain = object;
        else if (subType(type) == u"html" && !html)
            html = object;
        return;
    }
    const QList<GMimeObject *> parts = children(object);
    if (mainType(type) != u"multipart" || parts.isEmpty())
        return;
    if (subType(type) == u"related") {
        collectBody(relatedRoot(object, parts), depth + 1, html, plain);
        return;
    }
    for (GMimeObject *part : parts)
        collectBody(part, depth + 1, html, plain);
}

bool isBodyType(const QString &type)
{
    return type == u"text/plain" || type == u"text/html" || type == u"multipart/related"
           || type == u"multipart/alternative";
}

void addAttachment(GMimeObject *object, FoundParts &found)
{
    if (isForwarded(object)) {
        found.forwarded.append(object);
        return;
    }
    const bool container = mediaType(object).startsWith(u"multipart/");
    found.files.append({partName(object).value_or(QString()),
                        container ? QByteArray() : bodyBytes(object).value_or(QByteArray()),
                        {}});
}

// The attachments among a multipart's children. A nested multipart that is not
// the body's (the content of a signed message, a forwarded mixed part) is looked
// into by the same rules, so that the files inside it are found; its own text is
// its body, not an attachment of an unreadable kind.
void findAttachmentsIn(GMimeObject *object, int depth, FoundParts &found)
{
    const QString type = mediaType(object);
    const QList<GMimeObject *> parts = children(object);
    if (depth > maxMimeDepth || mainType(type) != u"multipart" || subType(type) == u"alternative" || parts.isEmpty())
        return;
    if (subType(type) == u"related") {
        GMimeObject *root = relatedRoot(object, parts);
        for (GMimeObject *part : parts) {
            if (part != root)
                addAttachment(part, found);
        }
        return;
    }
    std::set<QString> bodySubtypes;
    for (GMimeObject *part : parts) {
        const QString childType = mediaType(part);
        const QString sub = subType(childType);
        if (isBodyType(childType) && !isAttachment(part) && !bodySubtypes.contains(sub))
            bodySubtypes.insert(sub);
        else if (mainType(childType) == u"multipart" && !isAttachment(part))
            findAttachmentsIn(part, depth + 1, found);
        else
            addAttachment(part, found);
    }
}

}  // namespace

std::optional<QString> rawHeader(GMimeObject *object, const char *name)
{
    GMimeHeader *header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    if (!header)
        return std::nullopt;
    return unfoldHeader(fromRaw(g_mime_header_get_raw_value(header)));
}

QString mediaType(GMimeObject *object)
{
    if (lacksSubtype(object))
        return QStringLiteral("text/plain");
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("text/plain");
    const std::unique_ptr<char, Freed> text(g_mime_content_type_get_mime_type(type));
    return QString::fromUtf8(text.get()).toLower();
}

// The body of a leaf part decoded for its transfer encoding; quoted-printable by
// our own decoder, which keeps a stray "=" where others drop it.
std::optional<QByteArray> bodyBytes(GMimeObject *object)
{
    if (transferEncoding(object) == u"quoted-printable") {
        const std::optional<QByteArray> raw = rawBody(object);
        return raw ? std::optional(decodeQuotedPrintable(*raw)) : std::nullopt;
    }
    GMimeDataWrapper *content = contentOf(object);
    if (!content)
        return std::nullopt;
    const Owned<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    return streamBytes(out.get());
}

// The text in its declared set, a byte that does not read becoming U+FFFD; in
// a set that is not known, or without one, as unlabelled bytes. The clerk is
// told of anything that may have read wrong.
PartText partText(GMimeObject *object)
{
    PartText part;
    if (lacksSubtype(object))
        part.notes.append(base::UserText(
            QStringLiteral("Ο τύπος του κειμένου του μηνύματος δεν δηλώνεται πλήρως· διαβάστηκε ως απλό κείμενο.")));
    const QByteArray bytes = textBytes(object, part.notes);
    const QString declared = typeParameter(object, "charset").toLower();
    // Bytes over 127 cannot be US-ASCII: the label is a program's default,
    // written over text in whatever set the sender's system uses.
    const bool labelHolds = !declared.isEmpty() && !(declared == u"us-ascii" && hasEightBitBytes(bytes));
    std::optional<DecodedText> decoded = labelHolds ? decodeLabelled(bytes, declared) : std::nullopt;
    if (!decoded) {
        decoded = decodeUnlabelled(bytes);
        if (!declared.isEmpty())
            part.notes.append(base::UserText(QStringLiteral("Το κείμενο του μηνύματος δεν διαβάζεται ως «{0}» και "
                                                            "διαβάστηκε ως {1}: ελέγξτε τους χαρακτήρες."),
                                             {declared.left(40), decoded->charset}));
        else if (decoded->charset == u"windows-1253")
            part.notes.append(base::UserText(QStringLiteral("Το κείμενο του μηνύματος δεν δηλώνει κωδικοποίηση και "
                                                            "διαβάστηκε ως {0}: ελέγξτε τους χαρακτήρες."),
                                             {decoded->charset}));
    }
    if (decoded->lossy)
        part.notes.append(base::UserText(QStringLiteral("Κάποιοι χαρακτήρες του μηνύματος δεν διαβάζονται ως «{0}» και "
                                                        "φαίνονται ως «\uFFFD»: ελέγξτε τους χαρακτήρες."),
                                         {decoded->charset.left(40)}));
    part.text = std::move(decoded->text);
    return part;
}

std::optional<QString> partName(GMimeObject *object)
{
    if (std::optional<QString> name = headerParam(rawHeader(object, "Content-Disposition"), QStringLiteral("filename")))
        return name;
    if (std::optional<QString> name = headerParam(rawHeader(object, "Content-Type"), QStringLiteral("name")))
        return name;
    if (GMIME_IS_PART(object)) {
        if (const char *name = g_mime_part_get_filename(GMIME_PART(object)))
            return QString::fromUtf8(name);
    }
    return std::nullopt;
}

QString typeExtension(const QString &type)
{
    static const QHash<QString, QString> extensions = {
        {QStringLiteral("application/pdf"), QStringLiteral(".pdf")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral(".xlsx")},
        {QStringLiteral("application/vnd.ms-excel.sheet.macroenabled.12"), QStringLiteral(".xlsm")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral(".xls")},
        {QStringLiteral("text/csv"), QStringLiteral(".csv")},
        {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")},
        {QStringLiteral("image/png"), QStringLiteral(".png")},
        {QStringLiteral("image/tiff"), QStringLiteral(".tif")},
        {QStringLiteral("image/gif"), QStringLiteral(".gif")},
        {QStringLiteral("image/bmp"), QStringLiteral(".bmp")},
    };
    return extensions.value(type);
}

bool isForwarded(GMimeObject *object)
{
    return GMIME_IS_MESSAGE_PART(object);
}

GMimeMessage *parse(const QByteArray &raw)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { g_mime_init(); });
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

BodyPart findBody(GMimeObject *root)
{
    GMimeObject *html = nullptr;
    GMimeObject *plain = nullptr;
    collectBody(root, 0, html, plain);
    return plain ? BodyPart{plain, false} : BodyPart{html, html != nullptr};
}

void findAttachments(GMimeObject *root, FoundParts &found)
{
    findAttachmentsIn(root, 0, found);
}

}  // namespace mail
