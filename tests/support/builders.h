#pragma once

#include "support/testfolder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The months and records a test starts from, written through one place rather
// than each test's own SQL, so that the tests do not depend on one database.

// Months of the month list, open, without items of their own.
void addMonth(const TestFolder &tf, const QString &key);
void addMonths(const TestFolder &tf, const QStringList &keys);
// Drops a month from the month list (its records and items stay).
void removeMonth(const TestFolder &tf, const QString &key);
// Changes columns of a month of the month list by name: "GZMonth", "CXJSStu" …
void updateMonth(const TestFolder &tf, const QString &key, const QVariantMap &values);
// Closes (结账) a month of the list as the program does.
void closeMonth(const TestFolder &tf, const QString &key);
// Marks a month as awaiting recomputation, as a change of an earlier month does.
void markStale(const TestFolder &tf, const QString &key);

// One wage record (a TGZ row). What is not given stays empty (NULL), as in a
// row written by hand.
struct NewRecord
{
    QString month;
    QString depart; // DepartName
    QString code;   // EmpCode
    QString name;   // EmpName
    // GZ1, GZ2, … and KK1, KK2, … in order; a null QVariant leaves that item NULL.
    QVariantList gz;
    QVariantList kk;
    QVariant yfTotal; // YFTotal
    QVariant kkTotal; // KKTotal
    QVariant gzTotal; // GZTotal
    // Further columns by name: "WorkDays", "ZWName", "SelectStu", "LOGTime", "ID" …
    QVariantMap fields;
};
void addRecord(const TestFolder &tf, const NewRecord &record);
void addRecords(const TestFolder &tf, const QList<NewRecord> &records);

// One item of a month's item set (a TGZSet row); its side (GZType) follows the
// field, "GZ…" earnings and "KK…" deductions.
struct NewItem
{
    QString month;
    QString field;    // GZField1: "GZ1", "KK2"
    QString name;     // GZName
    QVariant formula; // CalcStr; null: NULL
    int sortIdx = 1;  // SortIdx
    int showStu = 0;  // ShowStu: 0 enabled, otherwise disabled
};
void addItems(const TestFolder &tf, const QList<NewItem> &items);
// The base set's items copied under "month": a month with an item set of its own.
void copyBaseItems(const TestFolder &tf, const QString &month);

// Changes columns of items of a month's item set (TGZSet): "GZName", "ShowStu",
// "CalcStr", "SortIdx"; those of "fields" only, every item of the month when empty.
void updateItems(const TestFolder &tf, const QString &month, const QVariantMap &values,
                 const QStringList &fields = {});
// Drops a month's own items: those of "fields", every one when empty.
void removeItems(const TestFolder &tf, const QString &month, const QStringList &fields = {});

// Changes columns of wage records, by name as in NewRecord::fields: of the
// records with the IDs, or of those whose columns hold the values of "match"
// (every record when it is empty).
void updateRecords(const TestFolder &tf, const QVariantMap &values, const QList<int> &ids);
void updateRecordsWhere(const TestFolder &tf, const QVariantMap &values, const QVariantMap &match);
// Changes wage records by what they hold: "edit" gets the ID and the values of
// "columns" of each record whose columns hold the values of "match" (every
// record when it is empty), and what it changes in them is stored.
using RecordEdit = std::function<void(int id, QVariantMap &values)>;
void editRecords(const TestFolder &tf, const QVariantMap &match, const QStringList &columns, const RecordEdit &edit);
// Removes every wage record of "month", or every record when it is empty;
// or those whose columns hold the values of "match".
void removeRecords(const TestFolder &tf, const QString &month = {});
void removeRecordsWhere(const TestFolder &tf, const QVariantMap &match);

// Sets parameters (the TPara row) by column name: "EntName", "PrintDays", "ShowFloat" …
void setParameters(const TestFolder &tf, const QVariantMap &values);

// One employee's special deductions of a year from a month on (a TZXKC row):
// columns by name, "ZNJY", "JXJY", "ZFDK", "ZFZJ", "SYLR", "DBYL", "YYEZH" …
struct NewSpecialDeduction
{
    QString code; // EmpCode
    int year = 0; // GZYear
    int fromMonth = 1;
    QVariantMap amounts;
};
void addSpecialDeductions(const TestFolder &tf, const QList<NewSpecialDeduction> &rows);
// Changes columns of the special deductions whose columns hold the values of "match".
void updateSpecialDeductions(const TestFolder &tf, const QVariantMap &values, const QVariantMap &match);

// An employee's choices for the tax of a year (a TZXKCEmp row): the 60,000
// yuan deduction from January on, and a first job in the year.
struct NewTaxChoice
{
    QString code; // EmpCode
    int year = 0; // GZYear
    bool sixtyThousand = false; // LJ6W
    bool firstJob = false;      // FirstJob
};
void addTaxChoices(const TestFolder &tf, const QList<NewTaxChoice> &rows);

// One attempt to mail a record's slip (a TSlipSend row).
void addSlipSend(const TestFolder &tf, const QString &month, int recordId, bool sent);

// Replaces the tax brackets (TGSModel): class, upper bound, its year's bound,
// rate in percent and quick deduction.
struct NewTaxBracket
{
    int classIdx;
    double upTo;
    double upToYear;
    double rate;
    double quickDeduction;
};
void setTaxBrackets(const TestFolder &tf, const QList<NewTaxBracket> &brackets);

// A database that refuses a kind of write to a table, as a read-only or full
// store does: the statement fails with "why" and changes nothing. An update
// only when it sets "ofColumn", when given; only of the rows whose "column"
// is like "pattern" (SQL LIKE, "%003"), when given.
struct Refusal
{
    enum Write { Insert, Update, Delete };
    QString table;
    Write write = Update;
    QString ofColumn;
    QString column;
    QString pattern;
    QString why = QStringLiteral("refused");
};
void refuseWrites(const TestFolder &tf, const Refusal &refusal);
// The writes "refusal" refused go through again.
void allowWrites(const TestFolder &tf, const Refusal &refusal);

// A database that lost one of its tables, as a damaged or foreign one: every
// read and write of it fails.
void dropTable(const TestFolder &tf, const QString &table);
