#pragma once

#include <QString>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace quor {

// The functions of libgsf, and of the GLib and GObject beneath it, that the
// OLE2 container of .xls files and its document properties call. libgsf
// (with GIO and libxml2 behind it) is loaded when a .xls file is first read
// or written, not at every start. The GObject cast macros are not used: they
// would call into GObject from the program itself.
struct GsfLibrary
{
    decltype(&::g_error_free) error_free = nullptr;
    decltype(&::g_log_set_handler) log_set_handler = nullptr;
    decltype(&::g_malloc0) malloc0 = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_strdup) strdup = nullptr;
    decltype(&::g_type_check_instance_is_a) type_check_instance_is_a = nullptr;
    decltype(&::g_value_get_string) value_get_string = nullptr;
    decltype(&::g_value_init) value_init = nullptr;
    decltype(&::g_value_set_string) value_set_string = nullptr;
    decltype(&::gsf_doc_meta_data_insert) doc_meta_data_insert = nullptr;
    decltype(&::gsf_doc_meta_data_lookup) doc_meta_data_lookup = nullptr;
    decltype(&::gsf_doc_meta_data_new) doc_meta_data_new = nullptr;
    decltype(&::gsf_doc_meta_data_read_from_msole) doc_meta_data_read_from_msole = nullptr;
    decltype(&::gsf_doc_meta_data_write_to_msole) doc_meta_data_write_to_msole = nullptr;
    decltype(&::gsf_doc_prop_get_val) doc_prop_get_val = nullptr;
    decltype(&::gsf_infile_child_by_index) infile_child_by_index = nullptr;
    decltype(&::gsf_infile_get_type) infile_get_type = nullptr;
    decltype(&::gsf_infile_msole_get_class_id) infile_msole_get_class_id = nullptr;
    decltype(&::gsf_infile_msole_new) infile_msole_new = nullptr;
    decltype(&::gsf_infile_num_children) infile_num_children = nullptr;
    decltype(&::gsf_init) init = nullptr;
    decltype(&::gsf_input_memory_new) input_memory_new = nullptr;
    decltype(&::gsf_input_name) input_name = nullptr;
    decltype(&::gsf_input_read) input_read = nullptr;
    decltype(&::gsf_input_size) input_size = nullptr;
    decltype(&::gsf_outfile_msole_new) outfile_msole_new = nullptr;
    decltype(&::gsf_outfile_msole_set_class_id) outfile_msole_set_class_id = nullptr;
    decltype(&::gsf_outfile_new_child) outfile_new_child = nullptr;
    decltype(&::gsf_output_close) output_close = nullptr;
    decltype(&::gsf_output_is_closed) output_is_closed = nullptr;
    decltype(&::gsf_output_memory_get_bytes) output_memory_get_bytes = nullptr;
    decltype(&::gsf_output_memory_new) output_memory_new = nullptr;
    decltype(&::gsf_output_size) output_size = nullptr;
    decltype(&::gsf_output_write) output_write = nullptr;
};

// libgsf, loaded and initialized at the first call; null when it cannot be,
// "error" then says why in words for the user.
const GsfLibrary *gsfLibrary(QString *error = nullptr);

// Loads the library "soname" into "library" (GLib's and GObject's functions
// are found through it); empty when every function was found, else why not.
// gsfLibrary() loads libgsf-1.so.114 through it once.
QString loadGsfLibrary(const char *soname, GsfLibrary *library);

} // namespace quor
