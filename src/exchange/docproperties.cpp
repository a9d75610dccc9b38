/*
 * Reads and writes text document properties of an OLE2 workbook through libgsf, which is loaded at
 * run time. readProperties parses the summary stream held in the CompoundFile into a
 * GsfDocMetaData. documentProperty looks up one name in it. setDocumentProperty inserts the value,
 * serializes the whole set back to memory and replaces that one stream in the file.
 */
#include "docproperties.h"

#include "gsflibrary.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The name begins with the control character U+0005, as OLE2 property stream names do.
const QString kStream = u"\u0005DocumentSummaryInformation"_s;

// Deleter for libgsf and GObject objects held in unique_ptr; null pointers are skipped.
struct ObjectUnref
{
    void operator()(void *object) const
    {
        if (object)
            gsfLibrary()->object_unref(object); // made by libgsf: it is loaded
    }
};
using MetaData = std::unique_ptr<GsfDocMetaData, ObjectUnref>;

// A workbook without the stream yields an empty metadata set rather than no value, so setting a
// property on it starts from nothing. No value means the stream exists but could not be parsed.
std::optional<MetaData> readProperties(const GsfLibrary &gsf, const CompoundFile &file)
{
    MetaData meta(gsf.doc_meta_data_new());
    const QByteArray *stream = file.stream(kStream);
    if (!stream)
        return meta;
    std::unique_ptr<GsfInput, ObjectUnref> input(
        gsf.input_memory_new(reinterpret_cast<const guint8 *>(stream->constData()), stream->size(), FALSE));
    if (GError *error = gsf.doc_meta_data_read_from_msole(meta.get(), input.get())) {
        gsf.error_free(error);
        return std::nullopt;
    }
    return meta;
}

} // namespace

std::optional<QString> documentProperty(const CompoundFile &file, const QString &name)
{
    const GsfLibrary *gsf = gsfLibrary();
    if (!gsf)
        return std::nullopt;
    const std::optional<MetaData> meta = readProperties(*gsf, file);
    if (!meta)
        return std::nullopt;
    GsfDocProp *prop = gsf->doc_meta_data_lookup(meta->get(), name.toUtf8().constData());
    const GValue *value = prop ? gsf->doc_prop_get_val(prop) : nullptr;
    // Properties of other types, such as numbers or dates, are treated as absent.
    if (!value || value->g_type != G_TYPE_STRING)
        return std::nullopt;
    return QString::fromUtf8(gsf->value_get_string(value));
}

bool setDocumentProperty(CompoundFile &file, const QString &name, const QString &value, QString *error)
{
    const GsfLibrary *library = gsfLibrary(error);
    if (!library)
        return false;
    const GsfLibrary &gsf = *library;
    std::optional<MetaData> meta = readProperties(gsf, file);
    // Properties that cannot be read are replaced rather than kept half.
    if (!meta)
        meta = MetaData(gsf.doc_meta_data_new());
    // The GValue is zero-filled, as g_value_init requires.
    auto *text = static_cast<GValue *>(gsf.malloc0(sizeof(GValue)));
    gsf.value_init(text, G_TYPE_STRING);
    gsf.value_set_string(text, value.toUtf8().constData());
    gsf.doc_meta_data_insert(meta->get(), gsf.strdup(name.toUtf8().constData()), text); // takes both

    std::unique_ptr<GsfOutput, ObjectUnref> sink(gsf.output_memory_new());
    // The whole metadata set is written out, so properties read earlier are kept alongside the new
    // one.
    const bool written = gsf.doc_meta_data_write_to_msole(meta->get(), sink.get(), TRUE);
    // setStream is reached only after both writing and closing succeed, so a failure leaves the
    // file's stream unchanged.
    if (!written || !gsf.output_close(sink.get())) {
        if (error)
            *error = u"无法写入工作簿的文档属性"_s;
        return false;
    }
    const auto *bytes = gsf.output_memory_get_bytes(reinterpret_cast<GsfOutputMemory *>(sink.get()));
    // QByteArray copies the bytes before sink is released at return.
    file.setStream(kStream, QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf.output_size(sink.get()))));
    return true;
}

} // namespace quor
