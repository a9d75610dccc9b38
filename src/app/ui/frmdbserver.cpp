/*
 * Edits the database server setting: five line edits filled by readServerSetting, a note, and four
 * buttons. Test, save and clear each call a databasesetting function and pass the ServerAction it
 * returns to report(), which shows its message. Save and clear close the dialog as Accepted on
 * success, while test never closes it. ShowDBServer tells its caller whether the dialog ended
 * accepted.
 */
#include "frmdbserver.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QLineEdit *fieldEdit(QWidget *parent, const QString &name, int characters)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The width is the advance of "0" times the count: 28 gives room for 28 digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"0"_s) * characters);
    return edit;
}

} // namespace

TfrmDBServer::TfrmDBServer(Session &session, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_edtHost(fieldEdit(this, u"edtHost"_s, 28))
    , m_edtPort(fieldEdit(this, u"edtPort"_s, 8))
    , m_edtDatabase(fieldEdit(this, u"edtDatabase"_s, 28))
    , m_edtUser(fieldEdit(this, u"edtUser"_s, 28))
    , m_edtPassword(fieldEdit(this, u"edtPassword"_s, 28))
    , m_lblNote(new QLabel(this))
{
    setObjectName(u"TfrmDBServer"_s);
    setWindowTitle(u"数据库服务器"_s);
    // QIntValidator limits the field to integer text for ports 1 to 65535.
    m_edtPort->setValidator(new QIntValidator(1, 65535, m_edtPort));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_edtPassword->setStyleSheet(u"lineedit-password-character: 42;"_s); // shown as "*"

    const ServerSetting setting = readServerSetting(session.folder);
    m_edtHost->setText(setting.fields.host);
    // A stored empty port shows 5432, the usual PostgreSQL port.
    m_edtPort->setText(setting.fields.port.isEmpty() ? u"5432"_s : setting.fields.port);
    m_edtDatabase->setText(setting.fields.database);
    m_edtUser->setText(setting.fields.user);
    m_edtPassword->setText(setting.fields.password);

    auto *fieldsLayout = new QGridLayout;
    int row = 0;
    // row advances only after the edit is placed, so each label and its edit share a row; the five
    // pairs take rows 0 to 4.
    for (const auto &[caption, edit] :
         {std::pair{u"服务器"_s, m_edtHost}, std::pair{u"端口"_s, m_edtPort}, std::pair{u"数据库"_s, m_edtDatabase},
          std::pair{u"用户名"_s, m_edtUser}, std::pair{u"密码"_s, m_edtPassword}}) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        fieldsLayout->addWidget(label, row, 0, Qt::AlignRight);
        fieldsLayout->addWidget(edit, row++, 1, Qt::AlignLeft);
    }

    m_lblNote->setObjectName(u"lblNote"_s);
    m_lblNote->setWordWrap(true);
    // The stored setting's own note comes first, above the fixed advice.
    m_lblNote->setText(setting.note + u"\n不设置服务器时，程序使用本机的数据库文件；保存或清除后需重新启动程序。"_s);
    // The note is capped at 30 CJK characters' width so that word wrap breaks it into lines.
    m_lblNote->setMaximumWidth(fontMetrics().horizontalAdvance(u"数"_s) * 30);

    QPushButton *test = namedButton(this, u"btnTest"_s, u"测试连接(&T)"_s);
    QPushButton *saveButton = namedButton(this, u"btnSave"_s, u"保存(&S)"_s);
    QPushButton *clearButton = namedButton(this, u"btnClear"_s, u"清除(&C)"_s);
    QPushButton *cancel = namedButton(this, u"btnCancel"_s, u"取消(&X)"_s);
    connect(test, &QPushButton::clicked, this, &TfrmDBServer::test);
    connect(saveButton, &QPushButton::clicked, this, &TfrmDBServer::save);
    connect(clearButton, &QPushButton::clicked, this, &TfrmDBServer::clear);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fieldsLayout);
    layout->addWidget(m_lblNote);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({test, saveButton, clearButton, cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmDBServer::host() const { return m_edtHost->text(); }
QString TfrmDBServer::port() const { return m_edtPort->text(); }
QString TfrmDBServer::database() const { return m_edtDatabase->text(); }
QString TfrmDBServer::user() const { return m_edtUser->text(); }
QString TfrmDBServer::password() const { return m_edtPassword->text(); }

ServerFields TfrmDBServer::fields() const
{
    return {host(), port(), database(), user(), password()};
}

void TfrmDBServer::report(const ServerAction &action, bool closeOnSuccess)
{
    m_session.messages.showMessage(action.message, action.ok ? MessageIcon::Information : MessageIcon::Warning);
    // On failure a warning shows and the dialog stays open, so the fields can be corrected.
    if (action.ok && closeOnSuccess)
        accept();
}

void TfrmDBServer::test()
{
    // The connection waits for the server for a few seconds at most.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // testServer blocks, so the override cursor is set before the call and restored after it
    // returns.
    const ServerAction tested = testServer(fields());
    QGuiApplication::restoreOverrideCursor();
    report(tested, false);
}

void TfrmDBServer::save()
{
    // Saves the fields as they stand, whether or not they were tested.
    report(saveServer(m_session.folder, fields()), true);
}

void TfrmDBServer::clear()
{
    // Answering no leaves the dialog open and the setting as it was.
    if (!m_session.messages.askYesNo(u"清除数据库服务器设置后，程序将使用本机的数据库文件。是否清除？"_s))
        return;
    report(clearServer(m_session.folder), true);
}

bool ShowDBServer(Session &session, QWidget *parent)
{
    TfrmDBServer dialog(session, parent);
    // Cancel, closing the window, or a test alone gives false.
    return runDialog(dialog) == QDialog::Accepted;
}

} // namespace quor
