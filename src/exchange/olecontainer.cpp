/*
 * Reads an OLE compound file, the container of Excel 97-2003 workbooks, into a tree of entries,
 * storages with children and streams with their bytes, through libgsf as loaded by gsfLibrary().
 * Top-level streams can then be looked up or replaced by name, and write() rebuilds the container
 * from the tree, keeping its class id. GObjectPtr releases each libgsf object when its scope ends;
 * saveFileBytes stores the result readable by its owner only.
 */
#include "olecontainer.h"

#include "gsflibrary.h"

#include "common/safefile.h"


using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Nesting and entry limits against directory trees a corrupt file makes up.
constexpr int maxDepth = 32;
// The entry limit counts every entry of the whole tree, not per storage.
constexpr int maxEntries = 20000;

// Holds one libgsf object reference and drops it on scope exit; a null pointer is allowed. Copying
// is forbidden, so a reference is never dropped twice.
template<typename T>
struct GObjectPtr
{
    T *p = nullptr;
    explicit GObjectPtr(T *ptr) : p(ptr) {}
    ~GObjectPtr()
    {
        if (p)
            gsfLibrary()->object_unref(p); // made by libgsf: it is loaded
    }
    GObjectPtr(const GObjectPtr &) = delete;
    GObjectPtr &operator=(const GObjectPtr &) = delete;
};

// Takes over the error and frees it; without one the fallback text is returned.
QString takeError(const GsfLibrary &gsf, GError *err, const QString &fallback)
{
    if (!err)
        return fallback;
    const QString text = QString::fromUtf8(err->message);
    gsf.error_free(err);
    return text;
}

// "bytesLeft": streams that share sectors (a damaged allocation table) cannot
// together hold more bytes than the file.
bool readEntries(const GsfLibrary &gsf, GsfInfile *dir, QList<CompoundFile::Entry> &out, int depth, int &count, qint64 &bytesLeft,
                 QString *error)
{
    const int n = gsf.infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        // The count rises before the check, so the 20001st entry anywhere in the tree fails the
        // read.
        if (++count > maxEntries || depth > maxDepth) {
            if (error)
                *error = u"文件的目录结构已损坏"_s;
            return false;
        }
        GError *err = nullptr;
        GObjectPtr<GsfInput> child(gsf.infile_child_by_index(dir, i));
        if (!child.p) {
            if (error)
                *error = u"文件的目录结构已损坏"_s;
            return false;
        }
        CompoundFile::Entry entry;
        entry.name = QString::fromUtf8(gsf.input_name(child.p));
        GsfInfile *storage = gsf.type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(child.p), gsf.infile_get_type())
                                 ? reinterpret_cast<GsfInfile *>(child.p)
                                 : nullptr;
        // An entry counts as a storage only if libgsf gives it as an infile; anything else is read
        // as a stream.
        if (storage && gsf.infile_num_children(storage) >= 0) {
            entry.storage = true;
            if (!readEntries(gsf, storage, entry.children, depth + 1, count, bytesLeft, error))
                return false;
        } else {
            const gsf_off_t size = gsf.input_size(child.p);
            // Example: a 1,000,000-byte file whose streams claim 600,000 and 500,000 bytes fails
            // on the second, since only 400,000 remain.
            if (size < 0 || size > 0x7fffffff || size > bytesLeft) {
                if (error)
                    *error = u"文件的数据流长度不正确"_s;
                return false;
            }
            bytesLeft -= size;
            entry.data.resize(qsizetype(size));
            gsf_off_t done = 0;
            while (done < size) {
                // Reading 1 MiB at a time into the preallocated array, so each size_t chunk fits
                // easily.
                const size_t chunk = size_t(std::min<gsf_off_t>(size - done, 1 << 20));
                if (!gsf.input_read(child.p, chunk,
                                    reinterpret_cast<guint8 *>(entry.data.data()) + done)) {
                    if (error)
                        *error = takeError(gsf, err, u"文件的数据流已损坏，无法读出"_s);
                    return false;
                }
                done += gsf_off_t(chunk);
            }
        }
        out.append(std::move(entry));
    }
    return true;
}

bool writeEntries(const GsfLibrary &gsf, GsfOutfile *dir, const QList<CompoundFile::Entry> &entries)
{
    for (const CompoundFile::Entry &entry : entries) {
        // The child exists before anything is written; closing it hands its
        // bytes to the container, which places them in the mini stream or not.
        GObjectPtr<GsfOutput> child(
            gsf.outfile_new_child(dir, entry.name.toUtf8().constData(), entry.storage));
        // The container ends at the first entry it cannot create.
        if (!child.p)
            return false;
        bool ok = true;
        if (entry.storage) {
            ok = writeEntries(gsf, reinterpret_cast<GsfOutfile *>(child.p), entry.children);
        } else if (!entry.data.isEmpty()) {
            ok = gsf.output_write(child.p, size_t(entry.data.size()),
                                  reinterpret_cast<const guint8 *>(entry.data.constData()));
        }
        // The child is closed even after a failed write; either failure fails the whole write.
        if (!gsf.output_close(child.p) || !ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<CompoundFile> CompoundFile::read(const QByteArray &file, QString *error)
{
    const GsfLibrary *library = gsfLibrary(error);
    if (!library)
        return std::nullopt;
    const GsfLibrary &gsf = *library;
    GObjectPtr<GsfInput> input(gsf.input_memory_new(
        reinterpret_cast<const guint8 *>(file.constData()), file.size(), false));
    GError *err = nullptr;
    GObjectPtr<GsfInfile> ole(gsf.infile_msole_new(input.p, &err));
    if (!ole.p) {
        if (error)
            *error = u"不是 Excel 97-2003 工作簿文件（"_s + takeError(gsf, err, u"?"_s) + u"）"_s;
        return std::nullopt;
    }
    CompoundFile result;
    int count = 0;
    // bytesLeft starts at the file's size and is shared by every stream in the tree.
    qint64 bytesLeft = file.size();
    if (!readEntries(gsf, ole.p, result.m_entries, 0, count, bytesLeft, error))
        return std::nullopt;
    // A class id is kept only when the container gives one; write() sets it back only when it is
    // 16 bytes.
    guint8 clsid[16];
    if (gsf.infile_msole_get_class_id(reinterpret_cast<GsfInfileMSOle *>(ole.p), clsid))
        result.m_classId = QByteArray(reinterpret_cast<const char *>(clsid), 16);
    return result;
}

// Only top-level streams are searched, case-insensitively, returning the first match. The pointer
// stays valid until the entries change, for instance through setStream.
const QByteArray *CompoundFile::stream(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        if (!entry.storage && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry.data;
    }
    return nullptr;
}

// An existing stream keeps its stored name and position; a new one is added at the end of the top
// level.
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
    const GsfLibrary *library = gsfLibrary(error);
    if (!library)
        return std::nullopt;
    const GsfLibrary &gsf = *library;
    GObjectPtr<GsfOutput> sink(gsf.output_memory_new());
    bool ok = false;
    {
        GObjectPtr<GsfOutfile> ole(gsf.outfile_msole_new(sink.p));
        if (ole.p) {
            if (m_classId.size() == 16)
                gsf.outfile_msole_set_class_id(
                    reinterpret_cast<GsfOutfileMSOle *>(ole.p), reinterpret_cast<const guint8 *>(m_classId.constData()));
            ok = writeEntries(gsf, ole.p, m_entries);
            // The container's own close writes the directory and allocation
            // tables and closes the sink; closing the sink again is an error.
            ok = gsf.output_close(reinterpret_cast<GsfOutput *>(ole.p)) && ok;
        }
    }
    // Both the writes and the container's close must succeed, and the close must have closed the
    // sink.
    if (!ok || !gsf.output_is_closed(sink.p)) {
        if (error)
            *error = u"无法生成工作簿文件"_s;
        return std::nullopt;
    }
    const gsf_off_t size = gsf.output_size(sink.p);
    const guint8 *bytes = gsf.output_memory_get_bytes(reinterpret_cast<GsfOutputMemory *>(sink.p));
    // The bytes are copied into the QByteArray before the sink is released at return.
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileSafely(path, bytes, FileAccess::OwnerOnly, error);
}

} // namespace quor
