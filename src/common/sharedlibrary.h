#pragma once

#include <QString>

namespace quor {

// A library opened at run time by its SONAME, for what only some commands
// need: the program starts without loading it and what pulls it in. The
// library stays loaded for the life of the process.
class SharedLibrary
{
public:
    explicit SharedLibrary(const char *soname);

    // Puts the address of the function "name" into "function"; after the
    // first failure nothing more is resolved and error() names it.
    template <typename Function>
    void resolve(Function *&function, const char *name)
    {
        function = reinterpret_cast<Function *>(address(name));
    }

    // Empty when the library opened and every function was found.
    const QString &error() const { return m_error; }

private:
    void (*address(const char *name))();

    QString m_soname;
    void *m_handle = nullptr;
    QString m_error;
};

// The functions of one library as a loader found them, or why it could not.
template <typename Functions>
struct LoadedLibrary
{
    Functions functions;
    QString error;

    const Functions *get(QString *why) const
    {
        if (error.isEmpty())
            return &functions;
        if (why)
            *why = error;
        return nullptr;
    }
};

} // namespace quor
