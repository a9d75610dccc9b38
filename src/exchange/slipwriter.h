#pragma once

#include "slipplaceholders.h"

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quor {

// The file kinds an electronic slip can be written as; "slipformat" of comm.ini.
enum class SlipFormat { Xls, Pdf };

QString slipFormatKey(SlipFormat format); // "xls", "pdf"
std::optional<SlipFormat> slipFormatFromKey(const QString &key);

// Whose password opens a slip; "pdfpassword" of comm.ini. Only PDF slips carry one.
enum class SlipPassword { None, IdCard6, Mobile6, EmpCode };

QString slipPasswordKey(SlipPassword rule); // "none", "idcard6", "mobile6", "empcode"
std::optional<SlipPassword> slipPasswordFromKey(const QString &key);
// How the employee opens the slip, for the mail text: "密码为您手机号码后六位".
QString slipPasswordHint(SlipPassword rule);

// The password of a wage record under the rule: the last six characters of the
// ID number, the last six digits of the mobile number, or the employee code.
// No value when the record lacks the field (or the mobile number has fewer than
// six digits); "missing" then names it for the user.
std::optional<QString> slipPasswordOf(const QSqlRecord &record, SlipPassword rule, QString *missing = nullptr);

// Everything one slip shows.
struct SlipSheet
{
    QSqlRecord record;        // a row of "Select * from TGZ"
    int number = 0;           // its running number in slip order
    std::optional<SlipYearToDate> yearToDate;
    QString password;         // empty: not protected
};

// A slip file made in memory.
struct SlipFileData
{
    std::optional<QByteArray> bytes; // no value: it could not be made
    QString error;                   // why not
};

// A slip file read back.
struct SlipCheck
{
    QString problem;   // why it must not be sent; empty when it may
    // What the slip shows, as a SHA-256 digest: equal for two files of the
    // same slip even when the bytes differ (a PDF's encryption salt).
    QByteArray digest;
};

// One kind of slip file. Generation asks it to write each employee's slip;
// mail asks it what the attachment is and whether a file may be sent.
class SlipWriter
{
public:
    virtual ~SlipWriter() = default;

    virtual SlipFormat format() const = 0;
    virtual QString extension() const = 0;   // without the dot: "xls"
    virtual QByteArray mimeType() const = 0; // of the mail attachment
    // The kind as the user knows it: "Excel", "PDF".
    virtual QString kindName() const { return extension().toUpper(); }
    virtual bool protects() const { return false; } // writes the password into the file

    // Reads what every slip of a run shares (the workbook template of an Excel
    // slip). Empty when the run may go on, else why no slip can be written.
    virtual QString prepare(const QString &templatePath, const SlipContext &context, const QList<SlipItem> &items) = 0;
    // Visible items the slips have no place for: "奖金(GZ25)". After prepare().
    virtual QStringList itemsWithoutPlace() const { return {}; }
    // How many slips render() takes at a time: a writer whose files share
    // costly work (the fonts of a PDF) makes them together.
    virtual int batchSize() const { return 1; }
    // The file of each sheet, in the order given; slip generation writes them.
    virtual QList<SlipFileData> render(const QList<SlipSheet> &sheets) = 0;

    // Reads a slip file back as an employee would open it, with the password.
    virtual SlipCheck readBack(const QByteArray &bytes, const QString &month, const QString &password) const = 0;
};

// The writer of a format; nullptr when this program part cannot write it.
// The Excel writer lives here; the PDF writer draws with the report engine
// and is handed in by the front ends.
using SlipWriterFactory = std::function<std::unique_ptr<SlipWriter>(SlipFormat)>;

std::unique_ptr<SlipWriter> makeXlsSlipWriter();
// The factory of this library alone: Excel slips.
SlipWriterFactory excelSlipWriters();

} // namespace quor
