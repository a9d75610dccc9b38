#include "docproperties.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kStream = u"\u0005DocumentSummaryInformation"_s;

struct ObjectUnref
{
    void operator()(void *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using MetaData = std::unique_ptr<GsfDocMetaData, ObjectUnref>;

void initGsfOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// The properties the stream holds; empty ones for a workbook without it. No
// value when the stream is there but cannot be read.
std::optional<MetaData> readProperties(const CompoundFile &file)
{
    initGsfOnce();
    MetaData meta(gsf_doc_meta_data_new());
    const QByteArray *stream = file.stream(kStream);
    if (!stream)
        return meta;
    std::unique_ptr<GsfInput, ObjectUnref> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(stream->constData()), stream->size(), FALSE));
    if (GError *error = gsf_doc_meta_data_read_from_msole(meta.get(), input.get())) {
        g_error_free(error);
        return std::nullopt;
    }
    return meta;
}

} // namespace

std::optional<QString> documentProperty(const CompoundFile &file, const QString &name)
{
    const std::optional<MetaData> meta = readProperties(file);
    if (!meta)
        return std::nullopt;
    GsfDocProp *prop = gsf_doc_meta_data_lookup(meta->get(), name.toUtf8().constData());
    const GValue *value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    if (!value || !G_VALUE_HOLDS_STRING(value))
        return std::nullopt;
    return QString::fromUtf8(g_value_get_string(value));
}

bool setDocumentProperty(CompoundFile &file, const QString &name, const QString &value, QString *error)
{
    std::optional<MetaData> meta = readProperties(file);
    // Properties that cannot be read are replaced rather than kept half.
    if (!meta)
        meta = MetaData(gsf_doc_meta_data_new());
    auto *text = g_new0(GValue, 1);
    g_value_init(text, G_TYPE_STRING);
    g_value_set_string(text, value.toUtf8().constData());
    gsf_doc_meta_data_insert(meta->get(), g_strdup(name.toUtf8().constData()), text); // takes both

    std::unique_ptr<GsfOutput, ObjectUnref> sink(gsf_output_memory_new());
    const bool written = gsf_doc_meta_data_write_to_msole(meta->get(), sink.get(), TRUE);
    if (!written || !gsf_output_close(sink.get())) {
        if (error)
            *error = u"无法写入工作簿的文档属性"_s;
        return false;
    }
    const auto *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    file.setStream(kStream, QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(sink.get()))));
    return true;
}

} // namespace quor
