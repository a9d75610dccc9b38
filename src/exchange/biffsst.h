#pragma once

#include "biffrecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quor::biff {

// One formatting run of a shared string: from character "start" on, font "font".
struct FormatRun
{
    quint16 start = 0;
    quint16 font = 0;
    friend bool operator==(const FormatRun &, const FormatRun &) = default;
};

// One string of the shared string table: its text, its formatting runs and the
// phonetic (furigana) block, which is kept as it was read.
struct SharedString
{
    QString text;
    QList<FormatRun> runs;
    QByteArray phonetic;
};

struct SharedStrings
{
    quint32 totalReferences = 0; // how many cells refer to the table
    QList<SharedString> strings;
};

// The SST record and its CONTINUE records, in order. A string cut off by the
// end of the data is an error; fewer strings than the header announces is not
// (some writers count wrongly).
std::optional<SharedStrings> parseSharedStrings(const QList<QByteArray> &segments, QString *error);

// The SST record with its CONTINUE records and the EXTSST record after them, as
// stream bytes for a stream where the SST record starts at "streamOffset".
// Records stay within 8224 data bytes: a string's header is never split, its
// characters go on after a new option byte, runs are split only between runs.
QByteArray serializeSharedStrings(const SharedStrings &sst, qint64 streamOffset);

} // namespace quor::biff
