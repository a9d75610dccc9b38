#pragma once

#include "app/ui/frmmaingzt.h"
#include "data/recordlistmodel.h"
#include "data/session.h"

#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

// The main window on a test folder, for the tests that drive it; they link quor_app_ui.
struct MainWindowProgram
{
    enum Start {
        LoggedIn,   // past the first start's note and the login, its messages cleared
        BeforeLogin // the window made, not yet activated: the test activates it
    };

    explicit MainWindowProgram(TestFolder &folder, Start start = LoggedIn)
        : tf(folder)
    {
        open(start);
    }
    // On a folder of its own that "prepare" fills before the program opens it.
    explicit MainWindowProgram(const std::function<void(TestFolder &)> &prepare)
        : ownFolder(std::make_unique<TestFolder>())
        , tf(*ownFolder)
    {
        prepare(tf);
        open(LoggedIn);
    }

    std::unique_ptr<TestFolder> ownFolder;
    TestFolder &tf;
    FakeMessages messages;
    std::unique_ptr<quor::Session> session;
    std::unique_ptr<quor::TfrmMainGZT> window;

    template<typename T>
    T *find(const QString &name) const { return window->findChild<T *>(name); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QString sql(const QString &query) const { return session->dm.GetDataBySQL(query).value; }
    QStringList months() const
    {
        QStringList keys;
        QAbstractItemModel *model = find<QTableView>(QStringLiteral("DBGridEh1"))->model();
        for (int row = 0; row < model->rowCount(); ++row)
            keys.append(model->index(row, 1).data().toString());
        return keys;
    }
    QStringList listed(int column) const
    {
        QStringList texts;
        quor::RecordListModel *model = window->records();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }
    QString title() const { return find<QGroupBox>(QStringLiteral("gbDetail"))->title(); }
    QStringList comboItems(const QString &name) const
    {
        QStringList items;
        auto *combo = find<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }

private:
    void open(Start start)
    {
        if (start == LoggedIn)
            tf.write(QStringLiteral("NotFirst.txt"), {});
        session = std::make_unique<quor::Session>(tf.folder(), messages);
        window = std::make_unique<quor::TfrmMainGZT>(*session);
        if (start == LoggedIn) {
            window->FormActivate();
            messages.clear();
        }
    }
};
