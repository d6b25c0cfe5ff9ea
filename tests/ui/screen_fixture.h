#pragma once

// What every screen test starts from: the assets of the source tree, the
// screens in their slots as the program fills them, the desktop's light theme
// that the program starts in, and Greek.
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/scripted_source.h"
#include "tests/support/secret_stores.h"
#include "tests/support/waits.h"
#include "ui/common/assets.h"
#include "ui/common/theme.h"
#include "ui/common/toolkit_language.h"
#include "ui/common/window_dialog.h"
#include "ui/screen_registry.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// The display language and the toolkit's with it, as the root screen sets them.
inline void inLanguage(QStringView language)
{
    ui::useToolkitLanguage(language);
    app::i18n::use(language);
}

// What the program has done before it makes its first screen: the assets
// found, the slots filled, the desktop's light theme applied, the texts in
// Greek. A screen made before the theme would show fonts that no clerk sees.
inline void prepareLikeTheProgram()
{
    ui::setAssetsFolder(qEnvironmentVariable("BREVANTO_SOURCE_DIR"));
    ui::fillScreenSlots();
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    inLanguage(u"el");
}

class UiTest : public testing::Test {
protected:
    void SetUp() override { prepareLikeTheProgram(); }
    void TearDown() override { inLanguage(u"el"); }
};

// Lets the screens hear of what changed in the state: the state's one notice
// of this turn has reached every listener, and what they posted is handled.
inline void settle(app::AppState &state)
{
    QSignalSpy heard(&state, &app::AppState::changed);
    state.notify();
    EXPECT_TRUE(heard.wait()) << "the state's notice never came";
    turnEventLoop();
}

// Answers the dialog by the action and waits until it has gone: by then its
// answer has been taken.
inline bool answered(QWidget *dialog, const std::function<void()> &answer)
{
    const QPointer<QWidget> closing(dialog);
    answer();
    return QTest::qWaitFor([&closing] { return closing.isNull(); });
}

// A screen test over a state whose folders are the test's own.
class StateScreenTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        platform::overrideFolders(platform::Folders{m_dir.path(), m_dir.path(), m_dir.path()});
    }
    void TearDown() override
    {
        platform::overrideFolders(std::nullopt);
        UiTest::TearDown();
    }

    // Stores the settings and the logo as an earlier run would have.
    void seed(platform::Json settings, std::optional<QByteArray> logo = std::nullopt)
    {
        app::Storage earlier(std::make_unique<MemorySecretStore>());
        runTask(earlier.init());
        runTask(earlier.writeJson(QStringLiteral("settings"), std::move(settings)));
        runTask(earlier.writeLogo(std::move(logo)));
    }
    // Starts the state over them.
    void start(platform::Json settings, std::optional<QByteArray> logo = std::nullopt)
    {
        seed(std::move(settings), std::move(logo));
        runTask(state.init());
    }

    // The inbox read from the script from now on, the demo left.
    void useScriptedMail(SourceScript &script)
    {
        state.services().sourceMakers.insert(QStringLiteral("scripted"), [&script] {
            return made(std::make_unique<ScriptedSource>(QStringLiteral("scripted"), script));
        });
        app::Settings settings = state.settings();
        settings.demo = false;
        settings.mailKind = QStringLiteral("scripted");
        runTask(state.saveSettings(settings, true));
    }

    // The demo mail with the most lines.
    mail::MailHeader longestMail()
    {
        mail::MailHeader entry;
        qsizetype most = -1;
        for (const mail::MailHeader &header : state.allMails()) {
            const qsizetype lines = runTask(state.readMail(header.id)).lines.size();
            if (lines > most) {
                most = lines;
                entry = header;
            }
        }
        return entry;
    }

    QTemporaryDir m_dir;
    app::AppState state{app::StateServices{.secretStore = std::make_unique<MemorySecretStore>()}};
};

// A screen test over a state started from no settings; a theme the test
// applied gives way to the desktop's light one.
class StartedScreenTest : public StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({});
    }
    void TearDown() override
    {
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        StateScreenTest::TearDown();
    }
};

// Runs the body once in each language and theme, both applied; the suffix
// names them for a screenshot ("en_dark"). Greek and light are back afterwards.
inline void inEachLanguageAndTheme(const std::function<void(const QString &suffix)> &body)
{
    const std::pair<ui::Brightness, QString> themes[] = {{ui::Brightness::light, QStringLiteral("light")},
                                                         {ui::Brightness::dark, QStringLiteral("dark")}};
    for (const char16_t *language : {u"el", u"en"}) {
        inLanguage(language);
        for (const auto &[brightness, theme] : themes) {
            ui::applyTheme(ui::appTheme(brightness, true));
            body(QString::fromUtf16(language) + u'_' + theme);
        }
    }
    inLanguage(u"el");
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
}

// Waits until the sheet has risen. A loaded machine runs the rise late: wait
// for its end, not for its duration.
inline void waitUntilRisen(const ui::WindowDialog *sheet)
{
    EXPECT_TRUE(QTest::qWaitFor([sheet] {
        const auto *rise = sheet->findChild<QVariantAnimation *>();
        return !rise || rise->state() == QAbstractAnimation::Stopped;
    }));
}

// A picture of the size, as a stored logo would be.
inline QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace testsupport
