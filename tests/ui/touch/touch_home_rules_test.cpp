// The touch homes' rules as tables: the list under its filter and search, the
// figures of each layout, the banners, the header line and the tiles.
#include "ui/touch/touch_home_rules_p.h"

#include "app/storage/translation.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_source.h"
#include "tests/ui/order_stat_fixture.h"

#include <gtest/gtest.h>

using testsupport::entry;
using testsupport::idsOf;
using testsupport::orderStat;
using ui::HomeBanner;
using ui::ListFilter;

using testsupport::athens;

namespace {

// Sets the sender's name on top of what entry fills in, and an empty name is kept as it is. The
// tile test relies on that to get a mail known by its address alone.
mail::MailHeader mailOf(const QString &id, const QString &name, const QString &subject)
{
    mail::MailHeader made = entry(id, 0, subject);
    made.fromName = name;
    return made;
}

}  // namespace

// Calls the list rule once for each row of a table over the same three mails. The ids are compared
// as ordered lists, so a result that reorders the mails fails just like one that drops or adds
// one.
TEST(TouchHomeRulesTest, TheFilterComesBeforeTheSearchAndAnEmptyNormFiltersNothing)
{
    // The three ids split the predicates below: the scan is an order but not sent, 1 is both, and
    // 2 is sent but no order. Each filter therefore gives a different list, and a mix-up of two
    // filters cannot pass.
    const QList<mail::MailHeader> all{
        mailOf(QStringLiteral("scan:a.jpg"), {}, QStringLiteral("Φωτογραφία")),
        mailOf(QStringLiteral("1"), QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ ΟΥΖΟ")),
        mailOf(QStringLiteral("2"), QStringLiteral("Γιώργος"), QStringLiteral("Καλημέρα"))};
    const auto isOrder = [](const mail::MailHeader &made) { return made.id != u"2"; };
    const auto sent = [](const QString &id) { return id == u"1" || id == u"2"; };
    // A query of blanks and punctuation leaves nothing to look for, so that row gets all three
    // mails back. The last row searches for a word that mail 2 does contain, but the orders filter
    // has already dropped mail 2, so the list is empty.
    const struct {
        ListFilter filter;
        QString query;
        QStringList ids;
    } cases[] = {
        {ListFilter::orders, {}, {QStringLiteral("scan:a.jpg"), QStringLiteral("1")}},
        {ListFilter::all, {}, {QStringLiteral("scan:a.jpg"), QStringLiteral("1"), QStringLiteral("2")}},
        {ListFilter::sent, {}, {QStringLiteral("1"), QStringLiteral("2")}},
        {ListFilter::all,
         QStringLiteral(" .,;- "),
         {QStringLiteral("scan:a.jpg"), QStringLiteral("1"), QStringLiteral("2")}},
        // Lower case with accents finds capitals without them.
        {ListFilter::all, QStringLiteral("παραγγελία"), {QStringLiteral("1")}},
        {ListFilter::sent, QStringLiteral("καλημέρα"), {QStringLiteral("2")}},
        {ListFilter::orders, QStringLiteral("καλημέρα"), {}},
    };
    for (const auto &[filter, query, ids] : cases)
        EXPECT_EQ(idsOf(ui::touchVisibleEntries(all, filter, query, isOrder, sent)), ids)
            << int(filter) << " " << query.toStdString();

    // The text for an empty list depends on the filter: nothing sent yet is a different message
    // from no orders at all.
    EXPECT_EQ(ui::emptyListText(ListFilter::sent), QStringLiteral("Δεν έχει σταλεί ακόμα καμία παραγγελία."));
    EXPECT_EQ(ui::emptyListText(ListFilter::orders), QStringLiteral("Καμία παραγγελία"));
}

TEST(TouchHomeRulesTest, ThePhoneHasThreeFiguresAndTheTabletAddsTheLinesToCheck)
{
    // The clock stands at noon on 31 March, two days after summer time began in Athens. The 30-day
    // limit tested below therefore reaches back across a 23-hour day.
    const testsupport::FixedClock clock(QDateTime(QDate(2026, 3, 31), QTime(12, 0), athens), athens);
    const auto values = [](const QList<ui::KeyFigure> &figures) {
        QStringList shown;
        for (const ui::KeyFigure &figure : figures)
            shown << figure.value + u' ' + figure.label;
        return shown;
    };
    // No records: today 0, no share; the to-send count stands on its own.
    EXPECT_EQ(
        values(ui::touchFigures(4, {}, nullptr, clock, false)),
        (QStringList{QStringLiteral("4 προς αποστολή"), QStringLiteral("0 σήμερα"), QStringLiteral("— αυτόματα")}));

    // Two rows with a score of 60 both count as needing a check, which gives the tablet's third
    // figure its 2.
    app::Order open;
    engine::Row unsure;
    unsure.score = 60;
    open.rows = {unsure, unsure};
    // The share counts whole 24-hour days back: 29 days 23 hours old counts, 30 days not.
    const QList<app::OrderStat> records{orderStat(QDateTime(QDate(2026, 3, 31), QTime(9, 0), athens), 3, 2),
                                        orderStat(clock.now().addSecs(-(29 * 24 + 23) * 3600), 1, 1),
                                        orderStat(clock.now().addSecs(-30 * 24 * 3600), 100, 0)};
    // The share is pooled over the records: (2 + 1) of (3 + 1) lines is 75%, where averaging the
    // two records' own shares would give about 83%. Had the 30-day-old record counted, its 100
    // lines would have pulled the result down to about 3%.
    EXPECT_EQ(values(ui::touchFigures(0, records, &open, clock, true)),
              (QStringList{QStringLiteral("0 προς αποστολή"), QStringLiteral("1 σήμερα"),
                           QStringLiteral("2 θέλουν έλεγχο"), QStringLiteral("75% αυτόματα")}));
    // With no order open, the tablet still keeps the check figure in third place and shows 0, so
    // the positions of the figures do not shift.
    EXPECT_EQ(ui::touchFigures(0, {}, nullptr, clock, true)[2].value, QStringLiteral("0"));
}

TEST(TouchHomeRulesTest, BannersComeInTheirOrderAndTheTabletsAreShorter)
{
    using Kind = HomeBanner::Kind;
    using Action = HomeBanner::Action;
    // Everything that can raise a banner is set at once, so the lists below prove the order as
    // well as the contents. Demo stays false because it would replace the set-up banner.
    const ui::BannerFacts everything{.updateVersion = QStringLiteral("2.4.0"),
                                     .demo = false,
                                     .hasCatalog = false,
                                     .error = QStringLiteral("Δεν συνδέθηκε"),
                                     .warning = QStringLiteral("Ένα email δεν διαβάστηκε")};
    EXPECT_EQ(
        ui::homeBanners(everything, false),
        (QList<HomeBanner>{
            {Kind::update, QStringLiteral("Νέα έκδοση 2.4.0"), QStringLiteral("Πατήστε για ενημέρωση"), Action::update},
            {Kind::setup, QStringLiteral("Ξεκινήστε από τις Ρυθμίσεις"),
             QStringLiteral("Ορίστε τον κατάλογο ειδών του ERP και τον λογαριασμό email σας."), Action::settings},
            {Kind::error, QStringLiteral("Δεν συνδέθηκε"), {}},
            {Kind::warning, QStringLiteral("Ένα email δεν διαβάστηκε"), {}},
        }));
    // The tablet puts the set-up hint into the title, leaves the second text empty and drops the
    // warning altogether, even though one is set.
    EXPECT_EQ(
        ui::homeBanners(everything, true),
        (QList<HomeBanner>{
            {Kind::update, QStringLiteral("Νέα έκδοση 2.4.0"), {}, Action::update},
            {Kind::setup, QStringLiteral("Ξεκινήστε: ορίστε κατάλογο και email στις Ρυθμίσεις"), {}, Action::settings},
            {Kind::error, QStringLiteral("Δεν συνδέθηκε"), {}},
        }));
    // The demo takes the set-up hint's place, with or without a catalog.
    EXPECT_EQ(ui::homeBanners({.demo = true}, false),
              (QList<HomeBanner>{{Kind::demo, QStringLiteral("Παρουσίαση"),
                                  QStringLiteral("Demo δεδομένα: φανταστικοί πελάτες και email.")}}));
    EXPECT_EQ(ui::homeBanners({.demo = true}, true),
              (QList<HomeBanner>{{Kind::demo, QStringLiteral("Παρουσίαση · demo δεδομένα"), {}}}));
    EXPECT_TRUE(ui::homeBanners({.hasCatalog = true}, false).isEmpty());

    // The language chosen here stays in force after the call, so Greek is put back before the test
    // ends; the other expectations are written in Greek.
    app::i18n::use(u"en");
    EXPECT_EQ(ui::homeBanners({.demo = true}, false).front().title, QStringLiteral("Presentation"));
    app::i18n::use(u"el");
}

TEST(TouchHomeRulesTest, TheHeaderLineJoinsWhatItHas)
{
    // The hour and minute are both below ten, so the expected 09:05 also proves the padding with
    // zeros.
    const QDateTime refreshed(QDate(2026, 3, 2), QTime(9, 5));
    // The last flag decides whether the refresh time is shown: a time is given here, yet it is
    // left out. An empty name leaves no separator behind.
    EXPECT_EQ(ui::homeSourceLine({}, false, QStringLiteral("Gmail"), refreshed, false), QStringLiteral("Gmail"));
    EXPECT_EQ(ui::homeSourceLine(QStringLiteral("Νίκος"), true, QStringLiteral("Gmail"), refreshed, false),
              QStringLiteral("Νίκος · Παρουσίαση · demo δεδομένα"));
    EXPECT_EQ(ui::homeSourceLine(QStringLiteral("Νίκος"), false, QStringLiteral("Gmail"), refreshed, true),
              QStringLiteral("Νίκος · Gmail · ανανέωση 09:05"));
    // Asking for the refresh time when there has been none gives neither the word nor a dangling
    // separator.
    EXPECT_EQ(ui::homeSourceLine({}, false, QStringLiteral("Gmail"), std::nullopt, true), QStringLiteral("Gmail"));
    EXPECT_EQ(ui::homeTitle({}), QStringLiteral("Brevanto"));
}

TEST(TouchHomeRulesTest, TilesShowOpenedBeforeSentAndTheClipOnlyOnMails)
{
    // The name is left empty so that the tile's title has to fall back to the address.
    mail::MailHeader withFiles = mailOf(QStringLiteral("1"), {}, QStringLiteral("Παραγγελία"));
    withFiles.fromEmail = QStringLiteral("kava@example.gr");
    withFiles.hasAttachments = true;
    const ui::TileLook sentOpened = ui::tileLook(withFiles, {.order = true, .sent = true, .openedMarked = true});
    EXPECT_EQ(sentOpened.title, QStringLiteral("kava@example.gr"));
    EXPECT_FALSE(sentOpened.bold);
    EXPECT_TRUE(sentOpened.muted);
    EXPECT_TRUE(sentOpened.clip);
    EXPECT_EQ(sentOpened.subject, QStringLiteral("Παραγγελία"));
    EXPECT_EQ(sentOpened.background, ui::TileBackground::opened);
    // The same mail without the opened mark turns to the sent background, which shows that opened
    // wins when both are set.
    EXPECT_EQ(ui::tileLook(withFiles, {.order = true, .sent = true}).background, ui::TileBackground::sent);

    // The header still says it has attachments, so the missing clip comes from the scan flag
    // alone. Selection is reported in its own field and leaves the background at none.
    const ui::TileLook scan = ui::tileLook(withFiles, {.order = true, .scan = true, .selected = true});
    EXPECT_TRUE(scan.bold);
    EXPECT_FALSE(scan.clip);
    EXPECT_TRUE(scan.selected);
    EXPECT_EQ(scan.background, ui::TileBackground::none);

    // The second column starts at exactly 600; one pixel less still gives a single column.
    EXPECT_EQ(ui::tilesPerRow(599), 1);
    EXPECT_EQ(ui::tilesPerRow(600), 2);
}
