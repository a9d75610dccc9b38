#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace quor {

class TDM;

// One wage item of the slip's item set.
struct SlipItem
{
    QString field;  // GZField1: "GZ12", "KK3"
    QString name;   // GZName
    bool visible = true; // ShowStu = 0
};

// The item set of a month in slip order (type, then position), or that of
// the base set when the month has none; no value when it cannot be read.
std::optional<QList<SlipItem>> loadSlipItems(const TDM &dm, const QString &month);

struct SlipContext
{
    QString entName;        // the company, EntName
    QString month;          // the month key
    bool showFloat = true;  // amounts with two decimals
};

struct SlipReplacement
{
    QString placeholder;
    QString value;
};

// What one wage record (a row of "Select * from TGZ") puts into its slip: the
// placeholders in the order they are applied, with their values as text.
// Hidden items give "-" for name and value; the field number k of "[GZk]" is
// that of the stored field, not the item's position.
QList<SlipReplacement> slipReplacements(const QSqlRecord &record, const QList<SlipItem> &items,
                                        const SlipContext &context, int number);

// Replaces the first occurrence of the placeholder in a cell; a value that is
// empty or only blanks is written as "-". False when the cell does not hold it.
bool replaceFirstPlaceholder(QString &cell, const QString &placeholder, const QString &value);

} // namespace quor
