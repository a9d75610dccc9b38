#include "sharedlibrary.h"

#include <dlfcn.h>

using namespace Qt::Literals::StringLiterals;

namespace quor {

SharedLibrary::SharedLibrary(const char *soname)
    : m_soname(QString::fromUtf8(soname))
{
    // Local: its symbols do not stand in for those of other libraries.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = u"无法加载 %1：%2"_s.arg(m_soname, QString::fromLocal8Bit(dlerror()));
}

void (*SharedLibrary::address(const char *name))()
{
    if (!m_error.isEmpty())
        return nullptr;
    dlerror();
    void *symbol = dlsym(m_handle, name);
    if (!symbol) {
        m_error = u"%1 中没有函数 %2，版本不符"_s.arg(m_soname, QString::fromUtf8(name));
        return nullptr;
    }
    // POSIX lets a data pointer hold a function's address.
    return reinterpret_cast<void (*)()>(symbol);
}

} // namespace quor
