#pragma once

#include "biffsst.h"
#include "olecontainer.h"

#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quor {

// Replaces texts in the shared string table of an existing Excel 97-2003
// workbook and saves it as a new file, keeping everything else the workbook
// holds: the other streams of the compound file, every record outside the
// string table, the formatting runs of each string (moved with the text around
// a change) and the stream positions that records keep of each other
// (BOUNDSHEET, INDEX; EXTSST is rebuilt). Cells whose text is stored in the
// cell record itself (LABEL, written by few programs) are not changed.
//
//     XlsStringEditor editor;
//     if (!editor.open(template, &error)) ...
//     editor.replaceFirst(u"[EmpName]"_s, name);
//     editor.save(slipFile, &error);
class XlsStringEditor
{
public:
    // Reads the workbook; encrypted workbooks and other formats are refused.
    bool open(const QString &path, QString *error = nullptr);
    bool openData(const QByteArray &file, QString *error = nullptr);

    qsizetype stringCount() const { return m_sst.strings.size(); }
    QString string(qsizetype index) const { return m_sst.strings.value(index).text; }
    QList<biff::FormatRun> runs(qsizetype index) const { return m_sst.strings.value(index).runs; }

    // Keeps the cells of one row of a sheet (counted from 0) as they are,
    // whatever is replaced afterwards: the caption row of a template. Their
    // strings get entries of their own, since other cells may share them.
    // False when the workbook has no such sheet.
    bool keepRow(const QString &sheetName, int row);

    // Replaces the first occurrence of "placeholder" in every string that
    // holds it; the value takes the formatting of the placeholder's first
    // character and the text after it keeps its own. Returns how many strings
    // changed.
    int replaceFirst(const QString &placeholder, const QString &value);

    // replaceFirst for each pair of placeholder and value, in the order given.
    int replacePlaceholders(const QList<QPair<QString, QString>> &placeholders);

    // Each string becomes what "replace" returns for it; the formatting runs
    // stay with the unchanged text at both ends. Returns how many changed.
    int replaceStrings(const std::function<QString(const QString &)> &replace);

    // The compound file around the workbook stream: its other streams (the
    // document properties) are saved as they are set here.
    CompoundFile &container() { return m_file; }

    bool save(const QString &path, QString *error = nullptr) const;
    std::optional<QByteArray> saveData(QString *error = nullptr) const;

private:
    void replaceRange(biff::SharedString &s, qsizetype pos, qsizetype length, const QString &value);

    CompoundFile m_file;
    QByteArray m_stream;
    biff::SharedStrings m_sst;
    QSet<qsizetype> m_kept; // strings of kept rows, never replaced
    bool m_opened = false;
    bool m_changed = false;
};

} // namespace quor
