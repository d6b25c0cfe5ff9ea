#include "ui/session.h"

#include "app/app_state.h"
#include "platform/background.h"
#include "ui/common/assets.h"
#include "ui/root_screen.h"

#include <QVBoxLayout>

namespace ui {

Session::Session(std::unique_ptr<app::AppState> state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
    , m_root(new Brevanto(*m_state, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    m_state->setCompanyAssets(assetPath(QStringLiteral("assets/company")));
    // The screens show at once and follow the start-up and the silent update
    // check as they go.
    platform::runInBackground(m_state->init());
    platform::runInBackground(m_state->checkForUpdate());
}

// The members outlive this body and the children outlive the members, so the
// screens are taken down here, before the state goes.
Session::~Session()
{
    delete m_root;
}

}  // namespace ui
