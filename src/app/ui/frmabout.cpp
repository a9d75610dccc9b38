/*
 * Shows the about dialog: the window title as a large brand line, the client version from the
 * parameter table, the database name and a home-page link. Clicking either the link or the logo
 * opens the home page through the session's messages. The logo uses an event filter because a
 * QLabel gives no click signal. ShowAbout builds the dialog on the stack and runs it through
 * runDialog.
 */
#include "frmabout.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/databasesetting.h"
#include "data/datamodule.h"
#include "data/session.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QString clientVersion(TDM &dm)
{
    // The parameter table is opened here if no one has opened it yet. A missing ClientVer field
    // gives an empty QVariant to valueText.
    if (!dm.dsPara.isOpen())
        dm.dsPara.open();
    return valueText(dm.dsPara.field(u"ClientVer"_s).value_or(QVariant()));
}

} // namespace

TfrmAbout::TfrmAbout(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_image1(new QLabel(this))
{
    setObjectName(u"TfrmAbout"_s);
    const QString title = session.state.windowTitle();
    setWindowTitle(title);

    m_image1->setObjectName(u"Image1"_s);
    m_image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    m_image1->setCursor(Qt::PointingHandCursor);
    m_image1->installEventFilter(this);

    auto *brand = new QLabel(title, this);
    brand->setObjectName(u"lblTitle"_s);
    QFont big = brand->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    brand->setFont(big);

    auto *version = new QLabel(u"版本："_s + clientVersion(session.dm), this);
    version->setObjectName(u"lblVersion"_s);

    const QString home = session.state.homePage;
    auto *link = new QLabel(this);
    link->setObjectName(u"lblHomePage"_s);
    link->setTextFormat(Qt::RichText);
    // The address is escaped in both the href and the text, so an & or < in it cannot break the
    // markup.
    link->setText(u"<a href=\"%1\">%2</a>"_s.arg(home.toHtmlEscaped(), home.toHtmlEscaped()));
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link, &QLabel::linkActivated, this, &TfrmAbout::openHomePage);

    auto *database = new QLabel(this);
    database->setObjectName(u"lblDatabase"_s);
    // An empty name in the state falls back to the database found in the folder.
    database->setText(session.state.databaseName.isEmpty() ? databaseInUse(session.folder)
                                                            : session.state.databaseName);
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *texts = new QGridLayout;
    texts->addWidget(brand, 0, 0, 1, 2);
    texts->addWidget(version, 1, 0, 1, 2);
    texts->addWidget(new QLabel(u"数据库："_s, this), 2, 0);
    texts->addWidget(database, 2, 1);
    texts->addWidget(new QLabel(u"网址："_s, this), 3, 0);
    texts->addWidget(link, 3, 1);
    texts->setColumnStretch(1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_image1, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    QPushButton *ok = namedButton(this, u"btnOK"_s, u"确认(&E)"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttonRow({ok}));
    // SetFixedSize fixes the dialog to its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAbout::openHomePage()
{
    // With no home page set, neither the link nor the logo does anything.
    if (!m_session.state.homePage.isEmpty())
        m_session.messages.openExternal(m_session.state.homePage);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image1 && event->type() == QEvent::MouseButtonRelease) {
        openHomePage();
        // Any mouse button's release on the logo is consumed here; presses pass on.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAbout(Session &session, QWidget *parent)
{
    TfrmAbout dialog(session, parent);
    runDialog(dialog);
}

} // namespace quor
