/*
 * Resolves the libgsf, GLib and GObject entry points into a GsfLibrary table and keeps one loaded,
 * initialized copy for the program. gsfLibrary() loads libgsf-1.so.114 at its first call, runs
 * gsf_init and silences libgsf's log output. Every later call returns the same table or the same
 * error.
 */
#include "gsflibrary.h"

#include "common/sharedlibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString loadGsfLibrary(const char *soname, GsfLibrary *library)
{
    // All 34 lookups run on the libgsf handle before its error text is read; GLib and GObject
    // symbols are found through that same handle.
    SharedLibrary lib(soname);
    lib.resolve(library->error_free, "g_error_free");
    lib.resolve(library->log_set_handler, "g_log_set_handler");
    lib.resolve(library->malloc0, "g_malloc0");
    lib.resolve(library->object_unref, "g_object_unref");
    lib.resolve(library->strdup, "g_strdup");
    lib.resolve(library->type_check_instance_is_a, "g_type_check_instance_is_a");
    lib.resolve(library->value_get_string, "g_value_get_string");
    lib.resolve(library->value_init, "g_value_init");
    lib.resolve(library->value_set_string, "g_value_set_string");
    lib.resolve(library->doc_meta_data_insert, "gsf_doc_meta_data_insert");
    lib.resolve(library->doc_meta_data_lookup, "gsf_doc_meta_data_lookup");
    lib.resolve(library->doc_meta_data_new, "gsf_doc_meta_data_new");
    lib.resolve(library->doc_meta_data_read_from_msole, "gsf_doc_meta_data_read_from_msole");
    lib.resolve(library->doc_meta_data_write_to_msole, "gsf_doc_meta_data_write_to_msole");
    lib.resolve(library->doc_prop_get_val, "gsf_doc_prop_get_val");
    lib.resolve(library->infile_child_by_index, "gsf_infile_child_by_index");
    lib.resolve(library->infile_get_type, "gsf_infile_get_type");
    lib.resolve(library->infile_msole_get_class_id, "gsf_infile_msole_get_class_id");
    lib.resolve(library->infile_msole_new, "gsf_infile_msole_new");
    lib.resolve(library->infile_num_children, "gsf_infile_num_children");
    lib.resolve(library->init, "gsf_init");
    lib.resolve(library->input_memory_new, "gsf_input_memory_new");
    lib.resolve(library->input_name, "gsf_input_name");
    lib.resolve(library->input_read, "gsf_input_read");
    lib.resolve(library->input_size, "gsf_input_size");
    lib.resolve(library->outfile_msole_new, "gsf_outfile_msole_new");
    lib.resolve(library->outfile_msole_set_class_id, "gsf_outfile_msole_set_class_id");
    lib.resolve(library->outfile_new_child, "gsf_outfile_new_child");
    lib.resolve(library->output_close, "gsf_output_close");
    lib.resolve(library->output_is_closed, "gsf_output_is_closed");
    lib.resolve(library->output_memory_get_bytes, "gsf_output_memory_get_bytes");
    lib.resolve(library->output_memory_new, "gsf_output_memory_new");
    lib.resolve(library->output_size, "gsf_output_size");
    lib.resolve(library->output_write, "gsf_output_write");
    return lib.error();
}

const GsfLibrary *gsfLibrary(QString *error)
{
    // The lambda runs once, at the first call, and its result, success or failure, is kept for the
    // rest of the run.
    static const LoadedLibrary<GsfLibrary> loaded = [] {
        LoadedLibrary<GsfLibrary> result;
        const QString why = loadGsfLibrary("libgsf-1.so.114", &result.functions);
        // When the library or a symbol is missing, gsf_init is never called. The user text names
        // the package to install, followed by the technical reason.
        if (!why.isEmpty()) {
            result.error = u"缺少读写 Excel 97-2003 工作簿的组件 libgsf，请安装 libgsf-1-114。\n"_s + why;
            return result;
        }
        const GsfLibrary &gsf = result.functions;
        // gsf_init runs before any other libgsf call made through the table.
        gsf.init();
        // A damaged file is reported through the error text; libgsf's own
        // complaints about it would only reach the terminal.
        const auto quiet = [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {};
        // Both libgsf's general domain and its OLE2 reader's domain are silenced.
        for (const char *domain : {"libgsf", "libgsf:msole"})
            gsf.log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR), quiet, nullptr);
        return result;
    }();
    return loaded.get(error);
}

} // namespace quor
