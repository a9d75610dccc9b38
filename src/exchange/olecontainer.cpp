#include "olecontainer.h"

#include "common/safefile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Nesting and entry limits against directory trees a corrupt file makes up.
constexpr int maxDepth = 32;
constexpr int maxEntries = 20000;

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file is reported through the error text; libgsf's own
        // complaints about it would only reach the terminal.
        const auto quiet = [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {};
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR), quiet, nullptr);
    });
}

template<typename T>
struct GObjectPtr
{
    T *p = nullptr;
    explicit GObjectPtr(T *ptr) : p(ptr) {}
    ~GObjectPtr()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectPtr(const GObjectPtr &) = delete;
    GObjectPtr &operator=(const GObjectPtr &) = delete;
};

QString takeError(GError *err, const QString &fallback)
{
    if (!err)
        return fallback;
    const QString text = QString::fromUtf8(err->message);
    g_error_free(err);
    return text;
}

// "bytesLeft": streams that share sectors (a damaged allocation table) cannot
// together hold more bytes than the file.
bool readEntries(GsfInfile *dir, QList<CompoundFile::Entry> &out, int depth, int &count, qint64 &bytesLeft,
                 QString *error)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        if (++count > maxEntries || depth > maxDepth) {
            if (error)
                *error = u"文件的目录结构已损坏"_s;
            return false;
        }
        GError *err = nullptr;
        GObjectPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child.p) {
            if (error)
                *error = u"文件的目录结构已损坏"_s;
            return false;
        }
        CompoundFile::Entry entry;
        entry.name = QString::fromUtf8(gsf_input_name(child.p));
        if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            entry.storage = true;
            if (!readEntries(GSF_INFILE(child.p), entry.children, depth + 1, count, bytesLeft, error))
                return false;
        } else {
            const gsf_off_t size = gsf_input_size(child.p);
            if (size < 0 || size > 0x7fffffff || size > bytesLeft) {
                if (error)
                    *error = u"文件的数据流长度不正确"_s;
                return false;
            }
            bytesLeft -= size;
            entry.data.resize(qsizetype(size));
            gsf_off_t done = 0;
            while (done < size) {
                const size_t chunk = size_t(std::min<gsf_off_t>(size - done, 1 << 20));
                if (!gsf_input_read(child.p, chunk,
                                    reinterpret_cast<guint8 *>(entry.data.data()) + done)) {
                    if (error)
                        *error = takeError(err, u"文件的数据流已损坏，无法读出"_s);
                    return false;
                }
                done += gsf_off_t(chunk);
            }
        }
        out.append(std::move(entry));
    }
    return true;
}

bool writeEntries(GsfOutfile *dir, const QList<CompoundFile::Entry> &entries)
{
    for (const CompoundFile::Entry &entry : entries) {
        // The child exists before anything is written; closing it hands its
        // bytes to the container, which places them in the mini stream or not.
        GObjectPtr<GsfOutput> child(
            gsf_outfile_new_child(dir, entry.name.toUtf8().constData(), entry.storage));
        if (!child.p)
            return false;
        bool ok = true;
        if (entry.storage) {
            ok = writeEntries(GSF_OUTFILE(child.p), entry.children);
        } else if (!entry.data.isEmpty()) {
            ok = gsf_output_write(child.p, size_t(entry.data.size()),
                                  reinterpret_cast<const guint8 *>(entry.data.constData()));
        }
        if (!gsf_output_close(child.p) || !ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<CompoundFile> CompoundFile::read(const QByteArray &file, QString *error)
{
    initGsf();
    GObjectPtr<GsfInput> input(gsf_input_memory_new(
        reinterpret_cast<const guint8 *>(file.constData()), file.size(), false));
    GError *err = nullptr;
    GObjectPtr<GsfInfile> ole(gsf_infile_msole_new(input.p, &err));
    if (!ole.p) {
        if (error)
            *error = u"不是 Excel 97-2003 工作簿文件（"_s + takeError(err, u"?"_s) + u"）"_s;
        return std::nullopt;
    }
    CompoundFile result;
    int count = 0;
    qint64 bytesLeft = file.size();
    if (!readEntries(ole.p, result.m_entries, 0, count, bytesLeft, error))
        return std::nullopt;
    guint8 clsid[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.p), clsid))
        result.m_classId = QByteArray(reinterpret_cast<const char *>(clsid), 16);
    return result;
}

const QByteArray *CompoundFile::stream(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        if (!entry.storage && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry.data;
    }
    return nullptr;
}

void CompoundFile::setStream(const QString &name, const QByteArray &data)
{
    for (Entry &entry : m_entries) {
        if (!entry.storage && entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            entry.data = data;
            return;
        }
    }
    m_entries.append(Entry{name, false, data, {}});
}

std::optional<QByteArray> CompoundFile::write(QString *error) const
{
    initGsf();
    GObjectPtr<GsfOutput> sink(gsf_output_memory_new());
    bool ok = false;
    {
        GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.p));
        if (ole.p) {
            if (m_classId.size() == 16)
                gsf_outfile_msole_set_class_id(
                    GSF_OUTFILE_MSOLE(ole.p), reinterpret_cast<const guint8 *>(m_classId.constData()));
            ok = writeEntries(ole.p, m_entries);
            // The container's own close writes the directory and allocation
            // tables and closes the sink; closing the sink again is an error.
            ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
        }
    }
    if (!ok || !gsf_output_is_closed(sink.p)) {
        if (error)
            *error = u"无法生成工作簿文件"_s;
        return std::nullopt;
    }
    const gsf_off_t size = gsf_output_size(sink.p);
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileSafely(path, bytes, FileAccess::OwnerOnly, error);
}

} // namespace quor
