#include "qtmessages.h"

#include "frmpassinput.h"

#include "common/ui/dialogrunner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QUrl>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The program's texts break lines with "\r" as the old message boxes did.
QString displayText(const QString &text)
{
    return QString(text).replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n');
}

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// A line does not start with closing punctuation nor end with opening punctuation.
bool closes(QChar c)
{
    return u"，。、；：！？）》」』】”’,.;:!?)]}%"_s.contains(c);
}

bool opens(QChar c)
{
    return u"（《「『【“‘([{"_s.contains(c);
}

// A good place to end a line: after a Chinese clause or a blank.
bool endsClause(QChar c)
{
    return u"，。、；：！？ "_s.contains(c);
}

// Latin words, numbers and paths are written without blanks inside.
bool isWordChar(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7f;
}

// The widest line a message box shows without wrapping it again itself.
int messageLineWidth(const QFontMetrics &metrics)
{
    const QScreen *screen = QApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // A message box wraps its text by itself beyond min(screen/2, 500); the icon takes the rest.
    return std::max(metrics.horizontalAdvance(u"工"_s) * 16, std::min(screenWidth / 2, 500) - 110);
}

// The box's width for the dialog's title: the window frame shows it in a bold
// font, beside its icon and buttons.
int titleWidth(const QWidget &dialog, const QString &title)
{
    QFont font = dialog.font();
    font.setBold(true);
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(title) * 1.15)) + 140;
}

// A message box sizes itself by its text; a short text would leave its title
// cut off in the frame. A spacer row keeps the box as wide as the title needs.
void keepTitleWhole(QMessageBox &box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = titleWidth(box, box.windowTitle()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

std::optional<QString> runFileDialog(const FileDialogOptions &options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(dialogParent(), options.title, options.directory, qtFileFilter(options.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    if (!options.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString balancedLines(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    QStringList out;
    for (const QString &paragraph : text.split(u'\n')) {
        qsizetype start = 0;
        while (start < paragraph.size()) {
            const QString rest = paragraph.mid(start);
            const int restWidth = metrics.horizontalAdvance(rest);
            if (restWidth <= maxWidth) {
                out.append(rest);
                break;
            }
            // Lines of about equal width, ended after a clause where one is near.
            const int lines = (restWidth + maxWidth - 1) / maxWidth;
            const double target = double(restWidth) / lines;
            qsizetype best = -1;
            double bestScore = 0;
            qsizetype lastFit = start + 1;
            for (qsizetype end = start + 1; end < paragraph.size(); ++end) {
                const int width = metrics.horizontalAdvance(paragraph.mid(start, end - start));
                if (width > maxWidth)
                    break;
                lastFit = end;
                const QChar before = paragraph.at(end - 1), after = paragraph.at(end);
                if (closes(after) || opens(before))
                    continue;
                double score = std::abs(width - target);
                if (endsClause(before))
                    score -= target / 3;
                else if (isWordChar(before) && isWordChar(after))
                    score += target; // inside a word or number only when nothing else fits
                if (best < 0 || score < bestScore) {
                    best = end;
                    bestScore = score;
                }
            }
            if (best < 0)
                best = lastFit;
            out.append(paragraph.mid(start, best - start));
            start = best;
            while (start < paragraph.size() && paragraph.at(start) == u' ')
                ++start;
        }
        if (paragraph.isEmpty())
            out.append(QString());
    }
    return out.join(u'\n');
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts.at(i + 1)).replace(u';', u' ');
        QString description = parts.at(i);
        // Qt reads the patterns from the last parentheses of a description.
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'('));
        filters.append(description + u" ("_s + patterns + u')');
    }
    return filters.join(";;"_L1);
}

void QtMessages::showMessage(const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), QApplication::applicationName(), QString(), QMessageBox::Ok, dialogParent());
    box.setObjectName(u"MessageBox"_s);
    box.setText(balancedLines(displayText(text), box.fontMetrics(), messageLineWidth(box.fontMetrics())));
    box.button(QMessageBox::Ok)->setText(u"确定"_s);
    keepTitleWhole(box);
    runDialog(box);
}

bool QtMessages::askYesNo(const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), QApplication::applicationName(), QString(), QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    box.setObjectName(u"MessageBox"_s);
    box.setText(balancedLines(displayText(text), box.fontMetrics(), messageLineWidth(box.fontMetrics())));
    box.button(QMessageBox::Yes)->setText(u"是(&Y)"_s);
    box.button(QMessageBox::No)->setText(u"否(&N)"_s);
    box.setDefaultButton(QMessageBox::Yes);
    keepTitleWhole(box);
    // The box's result is the button's role code; only No says no.
    runDialog(box);
    return box.clickedButton() != box.button(QMessageBox::No);
}

int QtMessages::askChoice(const QString &text, const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), QString(), QMessageBox::NoButton,
                    dialogParent());
    box.setObjectName(u"MessageBox"_s);
    box.setText(balancedLines(displayText(text), box.fontMetrics(), messageLineWidth(box.fontMetrics())));
    QList<QAbstractButton *> added;
    for (const QString &caption : buttons)
        added.append(box.addButton(caption, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
    // The last button closes without doing anything, as Escape does.
    if (!added.isEmpty())
        box.setEscapeButton(added.constLast());
    keepTitleWhole(box);
    runDialog(box);
    return int(added.indexOf(box.clickedButton()));
}

std::optional<QString> QtMessages::inputText(const QString &caption, const QString &prompt, const QString &text)
{
    QInputDialog dialog(dialogParent());
    dialog.setObjectName(u"InputBox"_s);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    dialog.setOkButtonText(u"确定"_s);
    dialog.setCancelButtonText(u"取消"_s);
    // Wide enough for the whole title: the dialog's layout takes its width
    // from the prompt's label.
    if (auto *label = dialog.findChild<QLabel *>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins(12, 12, 12, 12);
        label->setMinimumWidth(titleWidth(dialog, caption) - margins.left() - margins.right());
    }
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtMessages::inputPassword(const QString &caption, const QString &prompt)
{
    return passwordPrompt(dialogParent(), caption, prompt);
}

std::optional<QString> QtMessages::openFileName(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

std::optional<QString> QtMessages::saveFileName(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptSave);
}

std::optional<QString> QtMessages::chooseFolder(const QString &title)
{
    const QString folder = QFileDialog::getExistingDirectory(dialogParent(), title, QString(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool QtMessages::openExternal(const QString &fileOrUrl)
{
    const QUrl url = fileOrUrl.contains("://"_L1) || fileOrUrl.startsWith("mailto:"_L1, Qt::CaseInsensitive)
        ? QUrl(fileOrUrl)
        : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

namespace {

QStyle::StandardPixmap styleIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// A summary, a scrolling list and an optional question, no larger than the
// screen whatever the length of the list; true when Yes (or OK) closed it.
bool runReport(const QString &summary, const QStringList &lines, const QString &question, MessageIcon icon)
{
    QDialog dialog(dialogParent());
    dialog.setObjectName(u"ReportBox"_s);
    dialog.setWindowTitle(QApplication::applicationName());
    auto *layout = new QVBoxLayout(&dialog);

    auto *top = new QHBoxLayout;
    auto *iconLabel = new QLabel(&dialog);
    const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    iconLabel->setPixmap(dialog.style()->standardIcon(styleIcon(icon), nullptr, &dialog).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);
    top->addWidget(iconLabel);
    auto *summaryLabel = new QLabel(displayText(summary), &dialog);
    summaryLabel->setObjectName(u"Summary"_s);
    summaryLabel->setWordWrap(true);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(summaryLabel, 1);
    layout->addLayout(top);

    auto *list = new QPlainTextEdit(lines.join(u'\n'), &dialog);
    list->setObjectName(u"Lines"_s);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setVisible(!lines.isEmpty());
    layout->addWidget(list, 1);

    if (!question.isEmpty()) {
        auto *questionLabel = new QLabel(displayText(question), &dialog);
        questionLabel->setObjectName(u"Question"_s);
        questionLabel->setWordWrap(true);
        layout->addWidget(questionLabel);
    }

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *no = nullptr;
    if (question.isEmpty()) {
        buttons->addButton(QDialogButtonBox::Ok)->setText(u"确定"_s);
    } else {
        buttons->addButton(QDialogButtonBox::Yes)->setText(u"是(&Y)"_s);
        no = buttons->addButton(QDialogButtonBox::No);
        no->setText(u"否(&N)"_s);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Wide enough for the longest line where the screen allows, and the list
    // as tall as its lines up to about half the screen: the buttons stay on it.
    const QScreen *screen = QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics = list->fontMetrics();
    int widest = metrics.horizontalAdvance(u"工"_s) * 24;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = std::min(widest + 60, available.width() * 3 / 4);
    const int listHeight = std::min(metrics.lineSpacing() * int(lines.size()) + 16, available.height() / 2);
    list->setMinimumHeight(std::min(listHeight, metrics.lineSpacing() * 4 + 16));
    dialog.resize(width, dialog.sizeHint().height() - list->sizeHint().height() + listHeight);

    bool noPressed = false;
    if (no)
        QObject::connect(no, &QPushButton::clicked, &dialog, [&noPressed] { noPressed = true; });
    runDialog(dialog);
    return !noPressed;
}

} // namespace

void QtMessages::showReport(const QString &summary, const QStringList &lines, MessageIcon icon)
{
    runReport(summary, lines, QString(), icon);
}

bool QtMessages::askReport(const QString &summary, const QStringList &lines, const QString &question,
                           MessageIcon icon)
{
    return runReport(summary, lines, question, icon);
}

} // namespace quor
