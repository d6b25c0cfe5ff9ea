#pragma once

#include "ui/common/theme.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace app {
class AppState;
}

namespace ui {

// The root of the application: it applies the display language, the theme and
// the toolkit's language from the state at every notification of the state and at
// every change of the display language, and shows the home page.
class Brevanto final : public QWidget {
    Q_OBJECT

public:
    explicit Brevanto(app::AppState &state, QWidget *parent = nullptr);

private:
    void build();
    void useTheme(Brightness brightness, bool dense);
    void tellRefusedConfig();

    app::AppState &m_state;
    std::optional<std::pair<Brightness, bool>> m_theme;  // brightness and dense flag applied
    bool m_configNoticeShown = false;
};

}  // namespace ui
