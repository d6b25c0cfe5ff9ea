#pragma once

// The phone and tablet page on which an order is dictated: the lines heard so
// far, the phrase being heard, the microphone and "Τέλος", which gives the
// customer text and the lines.
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"
#include "ui/touch/voice_controller.h"

#include <QCoroTask>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace services {
class SpeechRecognition;
}

namespace ui {

class MicButton;

class VoiceOrderPage final : public ResultPage<VoiceDictation> {
    Q_OBJECT

public:
    // Without a recogniser the page says that recognition is not available.
    explicit VoiceOrderPage(services::SpeechRecognition *speech, QWidget *parent = nullptr);

    // Pushes the page over the context with the program's recogniser.
    static QCoro::Task<std::optional<VoiceDictation>> open(QWidget *context);

    const VoiceController &controller() const { return m_controller; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void showLines();
    void relabel();
    QCoro::Task<> editLine(int id);

    VoiceController m_controller;
    QList<VoiceController::Line> m_shownLines;
    QPushButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_customerLabel = nullptr;
    QLineEdit *m_customer = nullptr;
    QAction *m_customerIcon = nullptr;
    QLabel *m_help = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QWidget *m_partialRow = nullptr;
    QLabel *m_partialIcon = nullptr;
    QLabel *m_partial = nullptr;
    QLabel *m_error = nullptr;
    MicButton *m_mic = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_finish = nullptr;  // made last: the page is whole once it is there
};

}  // namespace ui
