#pragma once

// Every colour of the interface by its role, for the light and the dark theme:
// the scheme derived from the seed, and the program's own roles beside it. The
// colours that carry a meaning (statuses, avatars) are in meaning_colors.h.
#include <QColor>
#include <QRgb>

class QWidget;

namespace ui {

enum class Brightness { light, dark };

inline constexpr QRgb seedColor = 0xFF2563C9;

// The colour roles of one brightness, derived from the seed (tonal-spot scheme).
struct ColorScheme {
    QRgb primary;
    QRgb onPrimary;
    QRgb primaryContainer;
    QRgb secondaryContainer;
    QRgb error;
    QRgb surface;
    QRgb onSurface;
    QRgb onSurfaceVariant;
    QRgb surfaceContainerLow;
    QRgb surfaceContainer;
    QRgb surfaceContainerHigh;
    QRgb outline;
    QRgb outlineVariant;
};

const ColorScheme &colorScheme(Brightness brightness);

// The desktop's navigation strip.
struct SidebarColors {
    QColor background;
    QColor text;
    QColor selected;  // the current row's mark
    QColor selectedText;
    QColor hover;
    QColor badge;
    QColor badgeText;
    QColor title;
    QColor subtitle;
    QColor footnote;
    QColor shadow;  // where the open strip lies over the content, fading to none
};

// The items of a touch navigation bar.
struct NavColors {
    QColor text;
    QColor currentText;
    QColor current;  // the current item's mark
};

struct CardColors {
    QColor background;
    QColor border;
};

// A key figure's icon and the square behind it.
struct FigureColors {
    QColor icon;
    QColor square;
};

struct KeyFigureColors {
    FigureColors toSend;
    FigureColors sentToday;
    FigureColors toCheck;
    FigureColors recognised;
};

// The program's own roles of one brightness. QColor, so that a translucent
// role keeps its exact share.
struct AppColors {
    QColor page;        // the window's background
    QColor card;        // cards, input fields, dialogs and menus on it
    QColor line;        // outlines, borders and dividers
    QColor disabled;    // text and icons of disabled controls
    QColor tintedBar;   // a bar or banner on a card
    QColor raisedTile;  // a tile raised from its card: a shade darker in light, lighter in the dark
    QColor tooltip;
    QColor tooltipText;
    QColor snack;
    QColor snackText;
    QColor snackAction;
    QColor barrier;       // over the window behind an in-window dialog
    QColor onMark;        // a sign drawn on a coloured mark: initials, a tick, an exclamation
    QColor attention;     // a warning sign, a low share
    QColor openedMail;    // the entry whose order is open
    QColor selectedMail;  // the desktop list's selected entry, with its border
    QColor selectedMailBorder;
    QColor selectedTile;        // the touch list's selected entry
    CardColors rowCard;         // a touch row card
    CardColors rowToCheckCard;  // a touch row card of a row to check
    SidebarColors sidebar;
    QColor rail;  // the tablet's navigation rail
    NavColors onRail;
    NavColors onBar;  // the phone's bottom bar
    QColor navBadge;  // a count on a touch navigation item
    QColor navBadgeText;
    KeyFigureColors figures;
    // How strongly the company's logo shows through as a watermark.
    qreal paneWatermark;   // the desktop's empty order pane
    qreal phoneWatermark;  // the phone's home
};

const AppColors &appColors(Brightness brightness);
// The roles of the theme the widget is drawn with.
const AppColors &appColors(const QWidget &context);

}  // namespace ui
