#pragma once

// The detail editor's fixture: a month's own item set, a stored record and the
// dialog on a test folder, shared by the editor's test programs.

#include "calc/ui/frmbmycalcedit.h"
#include "calc/ui/frmgzdetailedit.h"

#include "common/ui/dialogrunner.h"
#include "common/gbk.h"
#include "common/numtext.h"
#include "data/monthkey.h"
#include "data/session.h"
#include "data/wageitems.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using quor::ItemSide;
using quor::MessageIcon;
using quor::TfrmGZDetailEdit;

inline const QString kMonth = u"202401"_s;

// Gives the month its own item set: the named items enabled in this order
// ("name" or "name=formula"), every other item disabled.
inline void defineItems(const TestFolder &tf, const QStringList &earnings, const QStringList &deductions,
                 const QString &month = kMonth)
{
    copyBaseItems(tf, month);
    updateItems(tf, month, {{u"ShowStu"_s, 1}});
    for (const auto &[prefix, items] : {std::pair{u"GZ"_s, earnings}, std::pair{u"KK"_s, deductions}}) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString name = items.at(i).section(u'=', 0, 0);
            const QString formula = items.at(i).section(u'=', 1);
            updateItems(tf, month, {{u"GZName"_s, name}, {u"CalcStr"_s, formula}, {u"ShowStu"_s, 0}},
                        {QString(prefix + QString::number(i + 1))});
        }
    }
}

inline QStringList numbered(const QString &stem, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(stem + QString::number(i));
    return names;
}

// A stored record of the month: 张三 with a few amounts; GZ7 holds 55 while
// it is disabled in the BASE set.
inline int insertRecord(const TestFolder &tf, const QString &month = kMonth)
{
    addRecord(tf, {.month = month, .depart = u"生产部"_s, .code = u"E01"_s, .name = u"张三"_s,
                   .gz = {3000, 500.5, {}, {}, {}, {}, 55}, .kk = {100, {}, {}, {}, 12.345}, .yfTotal = 1,
                   .kkTotal = 2, .gzTotal = 3,
                   .fields = {{u"ZWName"_s, u"技工"_s}, {u"WorkDays"_s, 21.5}, {u"HourCount"_s, 8},
                              {u"OneDayMOney"_s, 200}, {u"QM"_s, u"备注"_s}, {u"MobileCode"_s, u"13800000000"_s},
                              {u"BankNo"_s, u"6222"_s}, {u"EMail"_s, u"zs@example.com"_s},
                              {u"LOGTime"_s, u"2023-12-01 08:00:00"_s}}});
    return 1;
}

inline QLineEdit *lineEditOf(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

// Replaces a field's text key by key, as the user (or an input method) would.
inline void typeInto(QWidget *w, const QString &text)
{
    QLineEdit *edit = lineEditOf(w);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The editor on a test folder with the parameters of its TPara row.
struct Editor
{
    explicit Editor(const TestFolder &tf)
        : session(tf.folder(), messages)
    {
        quor::loadParameters(session.dm, session.state);
    }

    // Loads and shows the dialog, active so that focus changes are real.
    bool open(int id = -1, const QString &month = kMonth)
    {
        dialog = std::make_unique<TfrmGZDetailEdit>(session);
        if (!dialog->ReadyData(id, month))
            return false;
        dialog->show();
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog.get());
    }

    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        T *w = dialog->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QString text(const QString &name) const { return lineEditOf(find(name))->text(); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QString sql(const QString &query, const QVariantList &params = {}) const
    {
        return session.dm.GetDataBySQL(query, params).value;
    }

    FakeMessages messages;
    quor::Session session;
    std::unique_ptr<TfrmGZDetailEdit> dialog;
};

// Column values of one TGZ row, "|"-separated, NULL shown as "NULL".
inline QString row(const Editor &e, const QString &columns, const QString &where = u"1=1"_s)
{
    QStringList parts;
    for (const QString &c : columns.split(u','))
        parts.append(u"ifnull("_s + c + u",'NULL')"_s);
    return e.sql(u"select "_s + parts.join(u" || '|' || "_s) + u" from TGZ where "_s + where + u" order by ID desc"_s);
}

// The editor's tests run in a 9 pt font unless they set another.
inline void useNinePointFont()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
}
