#pragma once

// The item set dialogs on a test folder, driven as a user would: shared by the
// list dialog's and the item dialog's test programs.

#include "calc/ui/frmgzbaseset.h"
#include "calc/itemset.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/elidedtooltips.h"
#include "data/monthkey.h"
#include "data/wageitems.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using quor::MessageIcon;

inline const QString kTaxQuestion = u"当前输入的项目可能是个人所得税。\r本软件支持自动计算个人所得税，是否设置为自动计算？"_s;
inline const QString kTaxHint = u"请打开功能 [系统参数设置]\\[个人所得税规则设置] 设置缴税规则和不纳税上限。"_s;
inline const QString kMethodQuestion =
    u"请选择个人所得税的计算方法：\r选择“是”按累计预扣法计算（[&累计个税]）；\r选择“否”按月计算（[&个税]）。"_s;
inline const QString kCumulativeHint = u"请打开功能 [系统参数设置]\\[个人所得税规则设置] 的“累计预扣法”页设置年度税率表，"
                                "在 [系统参数设置]\\[专项附加扣除] 中录入专项附加扣除。"_s;

// Types text key by key, as a user (or an input method) would, replacing what was there.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// One use of the item dialog: what the user types and which button ends it.
struct ItemEdit
{
    std::optional<QString> name;    // typed, then Tab leaves the field
    std::optional<QString> formula;
    std::optional<int> enabledIndex;
    QString close = u"Button1"_s;   // a button, or "Escape"
};

// What the item dialog showed when it opened.
struct ItemShown
{
    QString name;
    QString formula;
    int enabledIndex = -1;
    bool nameHasFocus = false;
};

// Drives both dialogs: the list dialog through "onList", every item dialog
// through the next entry of "edits".
struct Driver
{
    QList<ItemEdit> edits;
    QList<ItemShown> shown;
    std::function<void(quor::TfrmGZBaseSet &)> onList;
    bool listOpened = false;
    bool activationFailed = false;

    quor::ScopedDialogRunner runner{[this](QDialog &d) {
        d.show();
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) // leaving a field needs an active window
            activationFailed = true;
        if (auto *list = qobject_cast<quor::TfrmGZBaseSet *>(&d)) {
            listOpened = true;
            if (onList)
                onList(*list);
            else
                list->reject();
            return d.result();
        }
        return runItemDialog(d);
    }};

    int runItemDialog(QDialog &d)
    {
        auto *name = d.findChild<QLineEdit *>(u"EditName"_s);
        auto *formula = d.findChild<QLineEdit *>(u"EditCalcStr"_s);
        auto *enabled = d.findChild<QComboBox *>(u"cmbUseStu"_s);
        shown.append({name->text(), formula->text(), enabled->currentIndex(), d.focusWidget() == name});
        if (edits.isEmpty()) {
            d.reject();
            return d.result();
        }
        const ItemEdit edit = edits.takeFirst();
        if (edit.name) {
            name->setFocus();
            typeInto(name, *edit.name);
            QTest::keyClick(name, Qt::Key_Tab);
        }
        if (edit.formula)
            typeInto(formula, *edit.formula);
        if (edit.enabledIndex)
            enabled->setCurrentIndex(*edit.enabledIndex);
        if (edit.close == u"Escape"_s)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.findChild<QPushButton *>(edit.close), Qt::LeftButton);
        return d.result();
    }
};

// A program folder with its session and the helpers to look at TGZSet.
struct Fixture
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session{tf.folder(), messages};

    QString sql(const QString &query, const QVariantList &params = {}) const
    {
        return session.dm.GetDataBySQL(query, params).value;
    }
    // Every TGZSet row as "ID|GZMonth|GZField1|GZName|CalcStr|GZType|SortIdx|ShowStu", NULL as "<NULL>".
    QStringList table() const
    {
        QStringList rows;
        session.dm.GetDataBySQLToItems(
            u"select ID || '|' || GZMonth || '|' || GZField1 || '|' || GZName || '|' || coalesce(CalcStr, '<NULL>') "
            "|| '|' || GZType || '|' || SortIdx || '|' || ShowStu from TGZSet order by ID"_s,
            rows, true);
        return rows;
    }
    // The BASE row of a field as "GZName|CalcStr|ShowStu".
    QString baseItem(const QString &field) const
    {
        return sql(u"select GZName || '|' || coalesce(CalcStr, '<NULL>') || '|' || ShowStu from TGZSet "
                   "where GZMonth='BASE' and GZField1=?"_s,
                   {field});
    }
    // Copies BASE rows of the given types ("0, 1") to a month, in reverse ID
    // order, each name followed by "#" and its field.
    void copyBase(const QString &month, const QString &types) const
    {
        const std::optional<quor::ItemSet> base = quor::loadItemSet(session.dm, quor::baseMonthKey());
        if (!base)
            qFatal("copyBase: no base set");
        QSet<int> wanted;
        for (const QString &type : types.split(u','))
            wanted.insert(type.trimmed().toInt());
        QList<NewItem> items;
        for (const quor::ItemDefinition &item : base->baseRows()) {
            if (wanted.contains(item.gzType))
                items.prepend({month, item.gzField1, item.gzName + u'#' + item.gzField1,
                               item.calcStr.isNull() ? QVariant() : QVariant(item.calcStr), item.sortIdx, item.showStu});
        }
        addItems(tf, items);
    }
};

template<typename T>
inline T *find(const QWidget &dialog, const QString &name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no widget %s", qPrintable(name));
    return widget;
}

inline void click(const QWidget &dialog, const QString &name)
{
    QTest::mouseClick(find<QPushButton>(dialog, name), Qt::LeftButton);
}

inline void selectRow(const QWidget &dialog, const QString &grid, int row)
{
    auto *view = find<QTableView>(dialog, grid);
    view->setCurrentIndex(view->model()->index(row, 0));
}

inline QString cell(const QWidget &dialog, const QString &grid, int row, int column)
{
    return find<QTableView>(dialog, grid)->model()->index(row, column).data().toString();
}

// One item of the base set edited and "保存" pressed once; whether the list dialog saved.
inline bool editAndSave(Fixture &f, const QString &grid, int row, const ItemEdit &edit)
{
    Driver driver;
    driver.edits = {edit};
    bool saved = false;
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        selectRow(d, grid, row);
        click(d, grid == u"DBGridEh1"_s ? u"Button3"_s : u"Button4"_s);
        click(d, u"Button1"_s);
        saved = d.result() == QDialog::Accepted;
        if (!saved)
            d.reject();
    };
    quor::ShowGZBaseSet(f.session, u"BASE"_s, nullptr);
    return saved;
}

