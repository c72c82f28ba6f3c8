// Errors and process-wide calls of SysUtils. Scripts run the user's own code inside the program, but a
// call that would change the whole process for everybody (its format settings) is refused: it does
// nothing and says so on the run output. SetCurrentDir changes the run's own folder, not the process's.
#include "SysUtilsParts.h"
#include "script/engine/RunFolder.h"
#include <cstring>

namespace pscript::stdlib {

void RegisterSysUtilsSystem(ScriptEngine &e)
{
    auto N = [&](const char *decl, NativeFn fn) { e.registerFunction(QString::fromLatin1(decl), std::move(fn)); };

    N("function SysErrorMessage(ErrorCode: Integer): string;", [](NativeCall &c) {
        char buf[256] = {};
        const int code = int(c.toInt(0));
        // the GNU strerror_r answers its own text or fills the buffer
        const char *text = strerror_r(code, buf, sizeof buf);
        c.setStr(QString::fromLocal8Bit(text ? text : buf));
    });
    N("procedure Abort;", [](NativeCall &c) { c.raise(QStringLiteral("Operation aborted"), QStringLiteral("EAbort")); });
    N("procedure OutOfMemoryError;", [](NativeCall &c) { c.raise(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory")); });
    N("procedure GetFormatSettings;", [](NativeCall &c) {
        c.writeLine(QStringLiteral("GetFormatSettings: not done; scripts cannot reset the program's format settings "
                                   "(numbers always use \".\" as the decimal separator)"));
    });
    // the run's own folder: file routines of the script take relative names from it
    N("function SetCurrentDir(const Dir: string): Boolean;", [](NativeCall &c) { c.setBool(SetRunCurrentDir(c.toStr(0))); });
}

} // namespace pscript::stdlib
