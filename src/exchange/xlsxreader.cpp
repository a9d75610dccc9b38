/*
 * Opens an .xlsx workbook held in memory and returns a source that reads its sheets on demand. The
 * zip archive is opened with libzip over the caller's bytes. Package relationships lead to the
 * workbook part, whose relationships lead to the worksheets, the shared strings and the styles.
 * The sheet list, date mode, shared strings and number formats are read once at open time. Each
 * sheet is read later by one of three readers: several threads on pieces of the sheet, a
 * single-pass scanner, or QXmlStreamReader. The XlsxXmlPath chosen allows or rules out each
 * reader. Every part unpacked is charged to the source's ReadBudget, and shared strings also count
 * against its cell budget.
 */
#include "xlsxreader.h"

#include "cellformat.h"
#include "sheetpieces.h"
#include "tablebuilder.h"
#include "xlsxcells.h"
#include "xlsxsheet.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace quor {

using xlsx::xmlError;

namespace {

class ZipArchive
{
public:
    // The buffer source does not own the bytes, so m_data keeps them alive as long as the archive.
    // Once the open succeeds, the archive owns the source; if it fails, the source is freed here.
    // A null m_zip makes isOpen false.
    explicit ZipArchive(const QByteArray &data) : m_data(data)
    {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t *source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &err);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &err);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&err);
    }
    // Closes the archive without writing anything back.
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    // Not copyable, because the object owns the libzip handle.
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    bool contains(const QString &name) const
    {
        // Part names are matched without regard to case, here and in part.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The unpacked bytes of a part, taken from the budget; no value when it is
    // missing, damaged or larger than the budget. The size the archive
    // declares is checked before anything is unpacked, and unpacking stops
    // where that size or the budget ends.
    std::optional<QByteArray> part(const QString &name, ReadBudget &budget, QString *error) const
    {
        const auto fail = [error](const QString &text) -> std::optional<QByteArray> {
            if (error)
                *error = text;
            return std::nullopt;
        };
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return fail(u"工作簿缺少 %1"_s.arg(name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return fail(u"无法解压 %1，文件已损坏"_s.arg(name));
        // A part declared larger than the bytes left in the budget is refused before anything is
        // unpacked.
        if (stat.size > zip_uint64_t(budget.bytes))
            return fail(workbookTooLargeMessage());
        const qint64 declared = qint64(stat.size);
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return fail(u"无法解压 %1，文件已损坏"_s.arg(name));
        // Unpacked straight into place. The end must follow (where the
        // checksum is checked): a byte more than the archive said means it
        // is damaged or forged.
        QByteArray bytes(qsizetype(declared), Qt::Uninitialized);
        qint64 got = 0;
        zip_int64_t n = 0;
        // Reads until the declared size is filled, or until a read returns 0 (end) or a negative
        // value (error).
        while (got < declared && (n = zip_fread(file, bytes.data() + got, zip_uint64_t(declared - got))) > 0)
            got += n;
        char extra = 0;
        // One more read must report the end. A failed read skips this, and a byte left over counts
        // as damage.
        const zip_int64_t end = n < 0 ? n : zip_fread(file, &extra, 1);
        zip_fclose(file);
        if (n < 0 || got != declared || end != 0)
            return fail(u"无法解压 %1，文件已损坏"_s.arg(name));
        // Only parts that unpacked in full are charged to the budget.
        budget.takeBytes(declared);
        return bytes;
    }

private:
    QByteArray m_data;
    zip_t *m_zip = nullptr;
};

// The folder part of a part name, with its final "/".
QString folderOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/". A name without "/" gives an empty folder.
    return part.left(part.lastIndexOf(u'/') + 1);
}

// A relationship target resolved against the folder of the part that names it.
QString resolve(const QString &folder, const QString &target)
{
    QStringList parts;
    // A leading "/" resolves from the package root. "worksheets/sheet1.xml" from "xl/" gives
    // "xl/worksheets/sheet1.xml", and "../x" from "xl/worksheets/" gives "xl/x". A ".." past the
    // root is dropped, and "." segments and empty segments are skipped.
    const QString full = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString &p : full.split(u'/', Qt::SkipEmptyParts)) {
        if (p == ".."_L1) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != "."_L1) {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

// Takes the first attribute named id that is in some namespace, such as r:id; an id without a
// namespace is ignored. Returns an empty string when there is none.
QString relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == "id"_L1 && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

struct Relationship
{
    QString type; // the last segment of the type URI: "worksheet", "sharedStrings" …
    QString target;
};

std::optional<QHash<QString, Relationship>> readRelationships(const ZipArchive &zip, const QString &part,
                                                              ReadBudget &budget, QString *error)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty package name gives
    // "_rels/.rels". When that part is missing, the result is an empty map rather than an error.
    const QString relsName = folderOf(part) + u"_rels/"_s + part.mid(part.lastIndexOf(u'/') + 1) + u".rels"_s;
    QHash<QString, Relationship> result;
    if (!zip.contains(relsName))
        return result;
    const auto bytes = zip.part(relsName, budget, error);
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == "Relationship"_L1) {
            const QXmlStreamAttributes a = xml.attributes();
            const QString type = a.value("Type"_L1).toString();
            // External targets are left out. A repeated Id keeps the last one read.
            if (a.value("TargetMode"_L1) != "External"_L1)
                result.insert(a.value("Id"_L1).toString(),
                              Relationship{type.mid(type.lastIndexOf(u'/') + 1),
                                           resolve(folderOf(part), a.value("Target"_L1).toString())});
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, relsName);
        return std::nullopt;
    }
    return result;
}

// numFmt elements add format codes wherever they appear. xf elements count only inside cellXfs,
// where they are added in document order, so a cell's s attribute indexes them.
bool readStyles(const QByteArray &bytes, NumberFormats &formats, QString *error)
{
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == "numFmt"_L1) {
                formats.addFormat(xml.attributes().value("numFmtId"_L1).toInt(),
                                  xml.attributes().value("formatCode"_L1).toString());
            } else if (xml.name() == "cellXfs"_L1) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == "xf"_L1) {
                formats.addStyle(xml.attributes().value("numFmtId"_L1).toInt());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == "cellXfs"_L1) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, u"styles.xml"_s);
        return false;
    }
    return true;
}

struct SheetRef
{
    QString name;
    QString part;
};

// Owns the archive and the data read at open time. readSheet is const and unpacks its part anew
// each time it is called.
class XlsxSource final : public WorkbookSource
{
public:
    explicit XlsxSource(const QByteArray &file, XlsxXmlPath path) : zip(file), xmlPath(path) {}

    ZipArchive zip;
    XlsxXmlPath xmlPath;
    QList<SheetRef> sheets;
    QStringList shared;
    NumberFormats formats;

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const SheetRef &sheet : sheets)
            names.append(sheet.name);
        return names;
    }

    std::optional<SheetTable> readSheet(qsizetype index, ReadBudget &budget, QString *error) const override
    {
        const SheetRef &ref = sheets.at(index);
        const auto bytes = zip.part(ref.part, budget, error);
        if (!bytes)
            return std::nullopt;
        // Unless only the stream reader is allowed, a piece-wise read is tried first, then the
        // scanner, on a copy of the budget.
        if (xmlPath != XlsxXmlPath::StreamReaderOnly) {
            if (auto table = readInPieces(ref, *bytes, budget))
                return table;
            // The scanner fills a table of its own: when it gives up, its
            // cells are not counted twice.
            ReadBudget trial = budget;
            TableBuilder fast(ref.name, xlsx::maxColumns, trial);
            if (xlsx::scanSheet(*bytes, shared, formats, fast)) {
                // The copy replaces the real budget only when the scan succeeds.
                budget = trial;
                return fast.take();
            }
            // A table that grew past its limits is reported as too large rather than retried with
            // the stream reader.
            if (fast.overflowed())
                return tooLarge(error);
            if (xmlPath == XlsxXmlPath::ScannerOnly) {
                if (error)
                    *error = u"%1：快速读取未能完成"_s.arg(ref.part);
                return std::nullopt;
            }
        }
        // The last resort, and the only reader under StreamReaderOnly. It charges the real budget
        // directly.
        TableBuilder table(ref.name, xlsx::maxColumns, budget);
        if (!xlsx::streamSheet(*bytes, ref.part, shared, formats, table, error))
            return std::nullopt;
        return table.take();
    }

    // A large sheet scanned in pieces on several threads; no table when it is
    // small or a piece cannot be read so.
    std::optional<SheetTable> readInPieces(const SheetRef &ref, const QByteArray &bytes, ReadBudget &budget) const
    {
        // The file size decides how many pieces to use. An empty cut list, from a single piece or
        // a sheet that cannot be cut, means no piece-wise read.
        const int count = piecesFor(bytes.size());
        const QList<qsizetype> cuts = count > 1 ? xlsx::sheetCuts(bytes, count) : QList<qsizetype>();
        if (cuts.isEmpty())
            return std::nullopt;
        QList<qsizetype> bounds = cuts;
        bounds.prepend(0);
        // Cuts [400, 900] in 1300 bytes give bounds 0, 400, 900 and 1300: three pieces, each
        // running from its bound to the next.
        bounds.append(bytes.size());
        return readPieces(ref.name, xlsx::maxColumns, int(cuts.size() + 1), budget, [&](int piece, TableBuilder &out, ReadBudget &) {
            // Formats fill caches as they are asked: one copy per thread.
            const NumberFormats ownFormats = formats;
            return xlsx::scanSheetPiece(bytes, bounds.at(piece), bounds.at(piece + 1), shared, ownFormats, out);
        });
    }

    bool readSharedStrings(const QByteArray &bytes, QString *error)
    {
        // No more strings are read than there are cells left in the budget.
        const qsizetype maxCount = qsizetype(left.cells);
        QStringList strings;
        bool read = false;
        if (xmlPath != XlsxXmlPath::StreamReaderOnly)
            read = xlsx::scanSharedStrings(bytes, maxCount, strings);
        if (!read && xmlPath == XlsxXmlPath::ScannerOnly) {
            if (error)
                *error = u"sharedStrings.xml：快速读取未能完成"_s;
            return false;
        }
        if (!read) {
            // The scanner may have left partial results behind, so the stream reader starts from
            // an empty list.
            strings.clear();
            if (!xlsx::streamSharedStrings(bytes, maxCount, strings, error))
                return false;
        }
        // Shared strings count as cells: the table itself can be large.
        left.takeCells(strings.size());
        shared.append(strings);
        return true;
    }

    static std::nullopt_t tooLarge(QString *error)
    {
        if (error)
            *error = workbookTooLargeMessage();
        return std::nullopt;
    }
};

} // namespace

std::shared_ptr<const WorkbookSource> openXlsx(const QByteArray &file, QString *error, XlsxXmlPath xmlPath)
{
    auto source = std::make_shared<XlsxSource>(file, xmlPath);
    const ZipArchive &zip = source->zip;
    ReadBudget &budget = source->left;
    // Fails when the bytes are not an archive libzip can open.
    if (!zip.isOpen()) {
        if (error)
            *error = u"不是 Excel 工作簿文件（压缩包无法打开）"_s;
        return nullptr;
    }
    // Used unless the package relationships name an officeDocument part; if several do, the last
    // one read wins.
    QString workbookPart = u"xl/workbook.xml"_s;
    const auto rootRels = readRelationships(zip, QString(), budget, error); // the package's own
    if (!rootRels)
        return nullptr;
    for (const Relationship &rel : *rootRels) {
        if (rel.type == "officeDocument"_L1)
            workbookPart = rel.target;
    }
    const auto workbookXml = zip.part(workbookPart, budget, error);
    if (!workbookXml)
        return nullptr;
    const auto rels = readRelationships(zip, workbookPart, budget, error);
    if (!rels)
        return nullptr;

    {
        QXmlStreamReader xml(*workbookXml);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == "workbookPr"_L1) {
                const QStringView date1904 = xml.attributes().value("date1904"_L1);
                source->formats.setDate1904(date1904 == "1"_L1 || date1904 == "true"_L1);
            } else if (xml.name() == "sheet"_L1) {
                // Only sheets whose relationship is a worksheet are listed, in workbook order;
                // others are skipped.
                const auto rel = rels->constFind(relationshipId(xml.attributes()));
                if (rel != rels->cend() && rel->type == "worksheet"_L1)
                    source->sheets.append(SheetRef{xml.attributes().value("name"_L1).toString(), rel->target});
            }
        }
        if (xml.hasError()) {
            if (error)
                *error = xmlError(xml, workbookPart);
            return nullptr;
        }
    }
    // Shared strings and styles are loaded once the sheet list is read. A failure in either makes
    // the whole open fail.
    for (const Relationship &rel : *rels) {
        if (rel.type == "sharedStrings"_L1) {
            const auto bytes = zip.part(rel.target, budget, error);
            if (!bytes || !source->readSharedStrings(*bytes, error))
                return nullptr;
        } else if (rel.type == "styles"_L1) {
            const auto bytes = zip.part(rel.target, budget, error);
            if (!bytes || !readStyles(*bytes, source->formats, error))
                return nullptr;
        }
    }
    return source;
}

} // namespace quor
