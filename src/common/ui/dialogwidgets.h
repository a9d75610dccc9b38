#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quor {

// A button known by its object name. Enter presses it only when it has the
// focus: the dialogs move on to the next field with Enter.
QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text);

// A field with an input mask, wide enough for "digits" digits.
QLineEdit *maskedEdit(QWidget *parent, const QString &name, const QString &mask, int digits);

// A read-only box showing "lines" as they are, sized so that each is seen whole.
QPlainTextEdit *readOnlyLines(QWidget *parent, const QString &name, const QStringList &lines);

// A dialog of fields in which Enter moves the focus on to the next control
// in the tab order; on a button that has the focus it presses it.
class FormDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormDialog(QWidget *parent = nullptr);

protected:
    struct ButtonText
    {
        QString name;
        QString text;
    };
    struct FormButtons
    {
        QPushButton *ok;
        QPushButton *cancel;
    };
    enum class Size { FitContent, Free };

    // Lays the dialog out: "form" above a row with an OK and a Cancel button at
    // the bottom right. Cancel rejects the dialog; the caller connects OK.
    // With FitContent the dialog keeps the size of its content.
    FormButtons setFormLayout(QLayout *form, const ButtonText &ok,
                              const ButtonText &cancel = {QStringLiteral("Button2"), QStringLiteral("取消(&X)")},
                              Size size = Size::FitContent);

    void keyPressEvent(QKeyEvent *event) override;
};

// The buttons at the bottom of a dialog, to the right.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);

// Shows "text" in a label of fixed width: in a smaller font (down to 7 points)
// when it is too wide, elided in the middle only when even that does not do,
// with the whole text in the tool tip then.
void fitLabelText(QLabel *label, const QString &text);

// Every field under "root" shows its text without taking edits: text fields
// read-only (their text stays as legible as before), drop-downs disabled.
void setFieldsReadOnly(QWidget *root);

} // namespace quor
