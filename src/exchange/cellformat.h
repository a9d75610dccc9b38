#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace quor {

// A number as cell text: whole numbers with every digit the double holds
// (a 16-digit account number comes back whole, never as 6.22E+15), other
// numbers with up to 15 significant digits as spreadsheets show them; never
// in exponent form.
QString cellNumberText(double value);

// A number written plainly ("-12", "3500.25", "1.5E-7"), read without
// locale and quickly; no value for anything else, blanks included.
std::optional<double> parsePlainNumber(QStringView text);

// What a number format shows of a date serial.
enum class DateKind { None, Date, Time, DateTime };

// Whether a number format code shows a date or time: "yyyy-mm-dd",
// "[$-804]yyyy年m月d日", "h:mm" are; "0.00", "#,##0\"元\"", "General" are not.
DateKind dateKindOfFormat(const QString &code);

// The built-in number formats with dates (ids 14-22, 45-47 and the Chinese
// date and time formats 27-36 and 50-58).
DateKind dateKindOfBuiltinFormat(int id);

// A date serial as "yyyy-MM-dd", "hh:mm:ss" or both; with the 1900 system
// serial 60 is the 29 February 1900 that spreadsheets count. Values that are no
// date (negative, past 9999) come back as plain numbers.
QString dateSerialText(double serial, DateKind kind, bool date1904);

// A number cell as its text, with the number that text reads back as when
// it writes the value plainly (no date, no rounding to 15 digits).
struct NumberCell
{
    QString text;
    std::optional<double> number;
};

// Number formats of one workbook: the format codes the file declares and the
// format id of every cell style.
class NumberFormats
{
public:
    void addFormat(int id, const QString &code) { m_codes.insert(id, code); }
    void addStyle(int formatId) { m_styleFormats.append(formatId); }
    void setDate1904(bool on) { m_date1904 = on; }

    // What the number format of that cell style shows of a date.
    DateKind dateKind(int style) const;
    // The text of a number in a cell of that style: a format of zeros only
    // ("00000") shows a whole number with its leading zeros, as spreadsheets do.
    QString text(double value, int style) const;
    NumberCell cell(double value, int style) const;
    // That padding applied to the plain digits of a number.
    QString padded(const QString &plain, int style) const;

private:
    int zeroPadding(int style) const;

    QHash<int, QString> m_codes;
    QList<int> m_styleFormats;
    bool m_date1904 = false;
    mutable QHash<int, DateKind> m_kinds;
    mutable QHash<int, int> m_padding;
};

} // namespace quor
