/*
 * Holds the one table that ties a boolean member of app::Settings to the words the desktop dialog
 * and the touch page show for it, with a lookup by member. The lookup compares pointers to
 * members, so no name has to be matched, and hands out a reference into the table. The texts are
 * kept as Greek source strings.
 */
#include "ui/settings/on_off_settings_p.h"

#include <QtGlobal>

#include <algorithm>

namespace ui {

const QList<OnOffSetting> &onOffSettings()
{
    // Built on the first call and kept until the program ends, so references handed out stay
    // valid. Empty braces for the explanation give a label alone, while std::nullopt leaves the
    // switch off that screen: localThink has a desktop label without explanation and no touch
    // entry.
    static const QList<OnOffSetting> table{
        {&app::Settings::markRead,
         SwitchTexts{QStringLiteral("Τα email που ανοίγω να σημειώνονται με κίτρινο, και στο email μου"),
                     QStringLiteral("Κίτρινα στη λίστα. Outlook: γίνονται διαβασμένα με κίτρινη σημαία. IMAP (Gmail "
                                    "κ.λπ.): γίνονται διαβασμένα. Κλειστό: η εφαρμογή δεν αλλάζει τίποτα στο email.")},
         SwitchTexts{QStringLiteral("Τα email που ανοίγω με κίτρινο"),
                     QStringLiteral("Κίτρινα στη λίστα και διαβασμένα στο email σας (Gmail/IMAP)")}},
        {&app::Settings::localThink,
         SwitchTexts{QStringLiteral("Τοπικός βοηθός με «σκέψη» (πειραματικό: πιο αργός, όχι πάντα καλύτερος)"), {}},
         std::nullopt},
        {&app::Settings::aiLocalFirst,
         SwitchTexts{QStringLiteral("Πρώτα τοπικά: οι φωτογραφίες διαβάζονται πρώτα με το τοπικό AI και στο "
                                    "internet μόνο αν δεν τα καταφέρει"),
                     {}},
         std::nullopt},
        {&app::Settings::autoSend,
         SwitchTexts{QStringLiteral("Αυτόματη αποστολή από τον λογαριασμό email, χωρίς να ανοίξει εφαρμογή email"),
                     {}},
         SwitchTexts{QStringLiteral("Αυτόματη αποστολή"),
                     QStringLiteral("Η παραγγελία φεύγει μόνη της από τον λογαριασμό σας, χωρίς να ανοίξει εφαρμογή "
                                    "email. Το Brevanto του γραφείου τη δείχνει αμέσως, με κωδικούς και πελάτη.")}},
        {&app::Settings::logoWatermark,
         SwitchTexts{QStringLiteral("Αχνό λογότυπο στο φόντο, όταν δεν είναι ανοιχτή παραγγελία"), {}},
         SwitchTexts{QStringLiteral("Αχνό λογότυπο στο φόντο"), {}}},
    };
    return table;
}

const OnOffSetting &onOffSetting(bool app::Settings::*member)
{
    const QList<OnOffSetting> &table = onOffSettings();
    const auto found = std::find_if(table.cbegin(), table.cend(),
                                    [member](const OnOffSetting &entry) { return entry.member == member; });
    // qFatal() ends the program, so the end iterator is never dereferenced below. A miss is a
    // programming error, not something user input can cause.
    if (found == table.cend())
        qFatal("a settings screen asked for a switch the table lacks");
    return *found;
}

}  // namespace ui
