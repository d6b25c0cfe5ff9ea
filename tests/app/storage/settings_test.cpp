/*
 * Checks how the settings record is read from JSON, written back and merged with other sources.
 * Reading never rejects a document: a value that does not fit falls back to its field's default,
 * so the tests compare against defaults throughout. The later tests add the company's values,
 * which are laid over the document before it is read and split off again when the record is saved.
 * Json is the ordered variant here, so comparing two objects also compares the order of their
 * keys.
 */
#include "app/account/company_settings_p.h"
#include "app/storage/settings.h"

#include <gtest/gtest.h>

using namespace app;
using Json = nlohmann::ordered_json;

TEST(Settings, DefaultsOfANewInstallationInStoredOrder)
{
    EXPECT_EQ(Settings::fromJson(Json::object()), Settings());
    // The dump pins the name, order and default of each key at once, so adding, moving or renaming
    // a field means changing this text, and the key count in
    // SavingKeepsCompanyKeysOutOfTheDocument if the number changes.
    EXPECT_EQ(Settings().toJson().dump(),
              R"({"officeEmail":"","salesName":"","demo":true,"mailKind":"none","imapProvider":"Gmail",)"
              R"("imapHost":"imap.gmail.com","imapPort":993,"imapUser":"","imapFolder":"INBOX","msAccount":"",)"
              R"("msFolderId":"inbox","msFolderName":"Εισερχόμενα","outlookFolder":"","days":3,"sharedDomains":[],)"
              R"("fileNames":{},"fileCounts":{},"msClientId":"","aiProvider":"claude","aiModels":{},"aiOcr":false,)"
              R"("aiAssistant":false,"aiLocalOnly":false,"aiLocalFirst":false,"markRead":false,"autoSend":false,)"
              R"("relayUrl":"","outDir":"","excelFormat":"general","excelColumns":[],"filePaths":{},"emailPane":true,)"
              R"("theme":"","language":"el","sidePinned":false,"localThink":false,"onlyOrders":false,"pylon":{},)"
              R"("mail2":false,"companyName":"","logoWatermark":true,"mail2Provider":"Gmail",)"
              R"("mail2Host":"imap.gmail.com","mail2Port":993,"mail2User":"","mail2Folder":"INBOX"})");
}

TEST(Settings, RoundTripsEveryField)
{
    // The values set here differ from their defaults. One that toJson or fromJson dropped would
    // come back as the default and fail the comparison.
    Settings settings;
    settings.officeEmail = QStringLiteral("office@example.gr");
    settings.demo = false;
    settings.mailKind = QStringLiteral("imap");
    settings.imapPort = 143;
    settings.days = 14;
    settings.sharedDomains = {QStringLiteral("gmail.com"), QStringLiteral("yahoo.gr")};
    settings.fileNames = {{QStringLiteral("items"), QStringLiteral("Είδη 2024.xlsx")}};
    // The time does not fit in 32 bits, so the counts must stay 64-bit all the way through.
    settings.fileCounts = {{QStringLiteral("items"), 1250}, {QStringLiteral("items_time"), 1718000000123}};
    settings.aiModels = {{QStringLiteral("local_vision"), QStringLiteral("qwen2.5vl")}};
    settings.aiLocalOnly = true;
    settings.excelColumns = {QStringLiteral("code"), QStringLiteral("qty")};
    settings.emailPane = false;
    settings.theme = QStringLiteral("dark");
    settings.language = QStringLiteral("en");
    settings.pylon = {{QStringLiteral("pylon_mode"), QStringLiteral("bridge")}};
    settings.mail2 = true;
    settings.companyName = QStringLiteral("Ποτά Α.Ε.");
    settings.mail2Port = 995;

    const Json json = settings.toJson();
    EXPECT_EQ(Settings::fromJson(json), settings);
    // Whole numbers are stored as JSON integers, never as 993.0.
    const Json stored = Json::parse(json.dump());
    EXPECT_TRUE(stored["imapPort"].is_number_integer());
    EXPECT_TRUE(stored["fileCounts"]["items_time"].is_number_integer());
    EXPECT_EQ(stored["fileCounts"]["items_time"].get<std::int64_t>(), 1718000000123);
}

TEST(Settings, ReadsAValueThatDoesNotFitItsFieldAsTheDefault)
{
    // One document and the single key of it that is checked; the other keys are not compared.
    struct Case {
        const char *document;
        const char *key;
        const char *expected;  // the key's value as read, in JSON
    };
    // Days must be a positive integer: 7.0 and "7" both give 3. The value 4294967297 is 2^32 + 1
    // and would become 1 if it were narrowed before the range check. Ports run from 1 to 65535. In
    // lists and text maps an element that is no string becomes its JSON text, so 3.0 reads as
    // "3.0", while a container of the wrong kind reads as empty. Counts are cut toward zero, 12.9
    // to 12 and -0.5 to 0, and entries that are no number or are too large are left out. Maps come
    // back sorted by key.
    const Case cases[] = {
        {R"({"days": "7"})", "days", "3"},
        {R"({"days": 7.0})", "days", "3"},
        {R"({"days": -2})", "days", "3"},
        {R"({"days": 0})", "days", "3"},
        {R"({"days": 30})", "days", "30"},
        {R"({"days": 4294967297})", "days", "3"},
        {R"({"imapPort": 993.0})", "imapPort", "993"},
        {R"({"imapPort": 1e300})", "imapPort", "993"},
        {R"({"imapPort": 70000})", "imapPort", "993"},
        {R"({"imapPort": 0})", "imapPort", "993"},
        {R"({"imapPort": 18446744073709551615})", "imapPort", "993"},
        {R"({"imapPort": 123456789012345678901234567890})", "imapPort", "993"},
        {R"({"imapPort": 143})", "imapPort", "143"},
        {R"({"mail2Port": 65535})", "mail2Port", "65535"},
        {R"({"mail2Port": -995})", "mail2Port", "993"},
        {R"({"language": "EN"})", "language", R"("el")"},
        {R"({"language": "de"})", "language", R"("el")"},
        {R"({"language": 1})", "language", R"("el")"},
        {R"({"language": "en"})", "language", R"("en")"},
        {R"({"demo": "false"})", "demo", "true"},
        {R"({"demo": 0})", "demo", "true"},
        {R"({"demo": false})", "demo", "false"},
        {R"({"emailPane": null})", "emailPane", "true"},
        {R"({"companyName": 5})", "companyName", R"("")"},
        {R"({"mailKind": ["imap"]})", "mailKind", R"("none")"},
        {R"({"imapHost": "mail.example.gr"})", "imapHost", R"("mail.example.gr")"},
        {R"({"sharedDomains": ["gmail.com", 5, 2.5, true, null]})", "sharedDomains",
         R"(["gmail.com","5","2.5","true","null"])"},
        {R"({"sharedDomains": "gmail.com"})", "sharedDomains", "[]"},
        {R"({"excelColumns": {"a": "code"}})", "excelColumns", "[]"},
        {R"({"fileNames": {"items": "Είδη.xlsx", "boxes": 3, "customers": 3.0}})", "fileNames",
         R"({"boxes":"3","customers":"3.0","items":"Είδη.xlsx"})"},
        {R"({"pylon": ["bridge"]})", "pylon", "{}"},
        {R"({"fileCounts": {"items": 12.9, "boxes": -0.5, "items_time": 1718000000123}})", "fileCounts",
         R"({"boxes":0,"items":12,"items_time":1718000000123})"},
        // A file dated before 1970 keeps its time, so it is not taken for a changed one.
        {R"({"fileCounts": {"items_time": -4000, "boxes": "12", "customers": 1e300, "pylon_time": null}})",
         "fileCounts", R"({"items_time":-4000})"},
        {R"({"fileCounts": 12})", "fileCounts", "{}"},
    };
    // The value is taken from the record written back to JSON, so the expectation is in stored
    // form.
    for (const auto &[document, key, expected] : cases)
        EXPECT_EQ(Settings::fromJson(Json::parse(document)).toJson()[key], Json::parse(expected)) << document;
}

TEST(Settings, ADocumentThatIsNoObjectReadsAsDefaults)
{
    for (const char *document : {"[]", "null", R"("text")", "12"})
        EXPECT_EQ(Settings::fromJson(Json::parse(document)), Settings()) << document;
}

TEST(Settings, PortTypedOnAScreen)
{
    // Spaces around the number are ignored but not inside it: " 465 " is 465, while "1 43" gives
    // the default 993. So does text that is empty, fractional or outside 1 to 65535.
    const std::pair<const char16_t *, int> cases[] = {
        {u"143", 143}, {u" 465 ", 465}, {u"65535", 65535}, {u"", 993},      {u"imap", 993},  {u"65536", 993},
        {u"0", 993},   {u"-143", 993},  {u"1e300", 993},   {u"1e400", 993}, {u"143.5", 993}, {u"1 43", 993},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(portFromText(QStringView(text)), port) << QString::fromUtf16(text).toStdString();
}

TEST(Settings, EditsOnACopyGoOverWhatChangedMeanwhile)
{
    // Three records take part: the one the edits began from, the edited copy, and the one that
    // changed in the meantime. A field counts as edited when the copy differs from the first
    // record.
    const Settings opened;
    Settings edited = opened;
    edited.imapPort = 143;
    edited.language = QStringLiteral("en");
    edited.markRead = true;
    edited.sharedDomains = {QStringLiteral("a.gr")};
    edited.pylon = {{QStringLiteral("pylon_db"), QStringLiteral("DB")}};

    Settings meanwhile = opened;
    meanwhile.days = 14;
    meanwhile.markRead = false;
    meanwhile.fileCounts = {{QStringLiteral("items"), 12}};
    // Both sides changed this port from 993, the edit to 143 and the other to 995. The edit wins.
    meanwhile.imapPort = 995;

    // Days and the file counts were not touched in the edited copy, so the values set meanwhile
    // stay, even though the copy still holds the old ones.
    Settings expected = meanwhile;
    expected.imapPort = 143;
    expected.language = QStringLiteral("en");
    expected.markRead = true;
    expected.sharedDomains = {QStringLiteral("a.gr")};
    expected.pylon = edited.pylon;
    EXPECT_EQ(meanwhile.withEdits(opened, edited), expected);
    // Without edits, nothing of the opened record may overwrite the newer one.
    EXPECT_EQ(meanwhile.withEdits(opened, opened), meanwhile);
}

TEST(Settings, ASwitchIsNamedByItsKey)
{
    // One of these switches is off by default and the other on, so finding the key must not depend
    // on the default value.
    EXPECT_EQ(Settings::keyOf(&Settings::markRead), QStringLiteral("markRead"));
    EXPECT_EQ(Settings::keyOf(&Settings::logoWatermark), QStringLiteral("logoWatermark"));
}

TEST(CompanySettings, SecretTextReadsAsAnObject)
{
    // A missing secret, empty text, text that is no JSON and JSON that is no object all give an
    // empty object. Inside an object the values are passed on unchecked; their types matter only
    // when Settings reads them.
    const std::pair<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, "{}"},
        {QString(), "{}"},
        {QStringLiteral("not json"), "{}"},
        {QStringLiteral("[1, 2]"), "{}"},
        {QStringLiteral(R"({"companyName": "Ποτά Α.Ε.", "days": 5})"), R"({"companyName": "Ποτά Α.Ε.", "days": 5})"},
    };
    for (const auto &[secret, expected] : cases)
        EXPECT_EQ(companySettingsFrom(secret), Json::parse(expected)) << expected;
    // The way back is symmetric: an empty object becomes empty text, not "{}".
    EXPECT_EQ(companySettingsText(Json::object()), QString());
    EXPECT_EQ(companySettingsText(Json::parse(R"({"companyName": "Ποτά", "days": 5})")),
              QStringLiteral(R"({"companyName":"Ποτά","days":5})"));
}

TEST(CompanySettings, CompanyValuesWinOverTheDocument)
{
    const Json document = Json::parse(R"({"companyName": "Δικό μου", "days": 5, "imapPort": 143})");
    const Json company = Json::parse(R"({"companyName": "Ποτά Α.Ε.", "imapPort": "995", "aiLocalOnly": true})");
    // The merge happens on the JSON before any value is checked. The company's "995" therefore
    // replaces the document's 143 first and is rejected afterwards, which gives 993 and not a
    // return to 143.
    const Settings settings = Settings::fromJson(withCompanySettings(document, company));
    EXPECT_EQ(settings.companyName, QStringLiteral("Ποτά Α.Ε."));
    EXPECT_EQ(settings.days, 5);
    EXPECT_TRUE(settings.aiLocalOnly);
    // A company value of the wrong type reads as the default, like any other.
    EXPECT_EQ(settings.imapPort, 993);

    // A null document counts as empty, so the company's values alone remain.
    EXPECT_EQ(withCompanySettings(Json(), company), company);
    EXPECT_EQ(withCompanySettings(document, Json::object()), document);
}

TEST(CompanySettings, SavingKeepsCompanyKeysOutOfTheDocument)
{
    Settings settings;
    settings.companyName = QStringLiteral("Νέο όνομα");
    settings.days = 7;
    // The keys already present in the company object decide the split. A setting found there is
    // saved there with its new value, and the rest go to the document. A key that is no setting
    // stays in the company object unchanged.
    const auto [document, company] =
        storedSettings(settings, Json::parse(R"({"companyName": "Παλιό", "notASetting": 1})"));

    EXPECT_FALSE(document.contains("companyName"));
    // The record has 46 keys, and companyName is the one that went to the company object.
    EXPECT_EQ(document.size(), 45u);
    EXPECT_EQ(document["days"], 7);
    EXPECT_EQ(company, Json::parse(R"({"companyName": "Νέο όνομα", "notASetting": 1})"));
    // Read back as at start-up, the record is what was saved.
    EXPECT_EQ(Settings::fromJson(withCompanySettings(document, company)), settings);
}

TEST(CompanySettings, WithoutCompanyKeysEverythingGoesToTheDocument)
{
    // With no company keys the document is the complete record, and the company text is empty.
    const auto [document, company] = storedSettings(Settings(), Json::object());
    EXPECT_EQ(document, Settings().toJson());
    EXPECT_EQ(companySettingsText(company), QString());
}
