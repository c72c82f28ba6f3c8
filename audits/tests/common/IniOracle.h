#pragma once
// An ini file as Python's configparser reads it: the independent reader the audits' file tests check
// their files with.
#include "foundation/testsupport/ChildProgram.h"

#include <QString>
#include <QStringList>

namespace qx::test {

inline QString PythonIni(const QString &path, const QString &script, const QStringList &args = {})
{
    const ChildResult r =
        RunChild("/usr/bin/python3",
                 QStringList{"-c",
                             "import configparser,sys\nc=configparser.ConfigParser(interpolation=None,strict=False)\n"
                             "c.optionxform=str\nc.read(sys.argv[1],encoding='utf-8')\n" + script,
                             path} + args,
                 {}, 120000);
    return QString::fromUtf8(r.out).trimmed();
}

inline QStringList IniSections(const QString &path)
{
    return PythonIni(path, "print('\\n'.join(c.sections()))").split('\n', Qt::SkipEmptyParts);
}

inline QString IniValue(const QString &path, const QString &section, const QString &key)
{
    return PythonIni(path, "print(c.get(sys.argv[2],sys.argv[3],fallback='<none>'))", {section, key});
}

} // namespace qx::test
