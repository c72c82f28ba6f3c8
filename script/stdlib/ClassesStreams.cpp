// TStream and its descendants over the foundation's streams. Buffers are strings of bytes, one
// character per byte (see StdlibCommon.h); TStringStream's own string routines move text as UTF-8.
#include "ClassesParts.h"
#include "StdlibCommon.h"
#include "script/engine/RunFolder.h"
#include <QFileInfo>

namespace pscript {

::TStream *ScriptStream(const Value &v)
{
    // The cast must name ::TStream, because that is the pointer type WrapStream stores; narrower
    // types are reached from there by dynamic_cast. The result is null when the value holds no
    // usable stream.
    return static_cast<::TStream *>(nativeOfClass(v, u"TStream"));
}

Value WrapStream(ClassInfo *cls, ::TStream *stream, bool owned)
{
    // Without ownership the script object only refers to the stream, so the caller must keep it
    // alive for as long as the script may use it.
    if (!owned) return ScriptEngine::wrapObject(cls, stream);
    return ScriptEngine::wrapObject(cls, stream, [](void *p) {
        // Takes ownership before Commit, so the stream is deleted even when the failed commit
        // throws; the message is built from it before that happens.
        std::unique_ptr<::TStream> s(static_cast<::TStream *>(p));
        // a file being created is written when the script frees it (or the run ends), as Delphi's
        // stream would have written it all along; a failed write reaches the script's Free
        if (auto *f = dynamic_cast<::TFileStream *>(s.get()); f && !f->Commit())
            throw ScriptError(QStringLiteral("EFCreateError"), QStringLiteral("Cannot create file \"%1\". %2").arg(f->FileName(), f->ErrorString()));
    });
}

namespace stdlib {

namespace {

::TStream &streamOf(NativeCall &c)
{
    ::TStream *s = static_cast<::TStream *>(ScriptEngine::nativeObject(c.arg(0)));
    // raise does not return, which is what makes the dereference below valid. Argument 0 is the
    // object the method was called on.
    if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return *s;
}

::TStream &streamArg(NativeCall &c, int n)
{
    ::TStream *s = ScriptStream(c.arg(n));
    // Catches nil as well as an object that is no TStream; the callers can then use the reference
    // unchecked.
    if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return *s;
}

// Memory-backed streams grow in memory: they keep to the run's length limit like strings do.
void checkGrowth(NativeCall &c, ::TStream &s, int64_t newEnd)
{
    // Overwriting or shrinking needs no check. With 20 bytes in the stream, 5 bytes written at
    // position 10 end at 15 and pass; at position 18 they end at 23, and 23 is checked.
    if (newEnd <= s.Size()) return;
    auto *f = dynamic_cast<::TFileStream *>(&s);
    // A file opened on disk is exempt. One being created is held back until Commit, so it counts
    // as memory.
    if (!f || f->IsCreating()) c.checkLength(newEnd);
}

TSeekOrigin origin(int64_t o)
{
    // 1 and 2 select the current position and the end; 0 and every other number count from the
    // beginning.
    return o == 1 ? TSeekOrigin::Current : o == 2 ? TSeekOrigin::End : TSeekOrigin::Beginning;
}

// Up to `count` bytes from the position; a read that would make a string longer than the run allows
// raises EOutOfMemory like any other overlong string.
QByteArray readBytes(NativeCall &c, ::TStream &s, int64_t count)
{
    // A negative count becomes 0 and a large one shrinks to what is left: asking for 100 with 30
    // bytes remaining reads 30. The length check then runs before anything is allocated.
    count = std::clamp<int64_t>(count, 0, s.Remaining());
    c.checkLength(count);
    QByteArray buf(qsizetype(count), Qt::Uninitialized);
    // The buffer starts uninitialised, so it is cut to the number of bytes Read delivered;
    // otherwise a short read would expose garbage.
    buf.resize(qsizetype(s.Read(buf.data(), count)));
    return buf;
}

} // namespace

// Members registered on TStream serve its descendants too, through the ::TStream interface. In
// methods and properties argument 0 is the stream and parameters start at 1; in constructors there
// is no object yet, so they start at 0.
void RegisterStreamMembers(ScriptEngine &e, const ClassesUnitClasses &k)
{
    ClassInfo *st = k.stream;
    e.registerMethod(st, QStringLiteral("function Read(var Buffer: string; Count: LongInt): LongInt;"), [](NativeCall &c) {
        const QByteArray b = readBytes(c, streamOf(c), c.toInt(2));
        // Buffer is replaced as a whole: its new length is the number of bytes read, not Count.
        c.arg(1).setStr(StringOfBytes(b));
        c.setInt(b.size());
    });
    e.registerMethod(st, QStringLiteral("function Write(const Buffer: string; Count: LongInt): LongInt;"), [](NativeCall &c) {
        ::TStream &s = streamOf(c);
        // A negative Count writes nothing.
        const QByteArray b = BytesOf(c.toStr(1), qsizetype(std::max<int64_t>(0, c.toInt(2))));
        checkGrowth(c, s, s.Position() + b.size());
        c.setInt(s.Write(b.constData(), b.size()));
    });
    e.registerMethod(st, QStringLiteral("procedure ReadBuffer(var Buffer: string; Count: LongInt);"), [](NativeCall &c) {
        ::TStream &s = streamOf(c);
        const int64_t n = c.toInt(2);
        // Tested before reading, so on this error both the position and Buffer stay as they were.
        // A negative count gets through and reads zero bytes.
        if (n > s.Remaining()) c.raise(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
        c.arg(1).setStr(StringOfBytes(readBytes(c, s, n)));
    });
    e.registerMethod(st, QStringLiteral("procedure WriteBuffer(const Buffer: string; Count: LongInt);"), [](NativeCall &c) {
        ::TStream &s = streamOf(c);
        const int64_t n = c.toInt(2);
        // Delphi would read past the end of the string; here a count beyond it is an error
        if (n > c.toStr(1).size()) c.raise(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
        const QByteArray b = BytesOf(c.toStr(1), qsizetype(std::max<int64_t>(0, n)));
        checkGrowth(c, s, s.Position() + b.size());
        // WriteBuffer reports failure by a C++ exception, which StreamGuard turns into the script
        // exception of the same name; Write above answers a count instead.
        StreamGuard(c, [&] { s.WriteBuffer(b.constData(), b.size()); });
    });
    e.registerMethod(st, QStringLiteral("function Seek(Offset: Int64; Origin: Word): Int64;"), [](NativeCall &c) {
        c.setInt(streamOf(c).Seek(c.toInt(1), origin(c.toInt(2))));
    });
    e.registerMethod(st, QStringLiteral("function CopyFrom(Source: TStream; Count: Int64): Int64;"), [](NativeCall &c) {
        ::TStream &s = streamOf(c);
        ::TStream &src = streamArg(c, 1);
        const int64_t n = c.toInt(2);
        // Count 0 stands for the whole source, so its full size is what the target must have room
        // for. With 10 as the position and a 50-byte source, 60 is checked.
        checkGrowth(c, s, s.Position() + (n == 0 ? src.Size() : n));
        int64_t done = 0;
        StreamGuard(c, [&] { done = s.CopyFrom(src, n); });
        c.setInt(done);
    });
    e.registerProperty(st, QStringLiteral("Position: Int64"),
                       [](NativeCall &c) { c.setInt(streamOf(c).Position()); },
                       [](NativeCall &c) { streamOf(c).SetPosition(c.toInt(1)); });
    e.registerProperty(st, QStringLiteral("Size: Int64"),
                       [](NativeCall &c) { c.setInt(streamOf(c).Size()); },
                       [](NativeCall &c) {
                           ::TStream &s = streamOf(c);
                           // The requested size is itself the new end, so the position plays no
                           // part.
                           checkGrowth(c, s, c.toInt(1));
                           if (!s.SetSize(c.toInt(1))) c.raise(QStringLiteral("Stream size change failed"), QStringLiteral("EStreamError"));
                       });

    // ---- TMemoryStream ----
    ClassInfo *ms = k.memoryStream;
    e.registerConstructor(ms, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        // constructedClass is the class the script named, so a descendant's constructor yields an
        // object of that descendant.
        c.result() = WrapStream(c.constructedClass(), new ::TMemoryStream, true);
    });
    // Shared by the TMemoryStream members and by DataString, since a TStringStream is also backed
    // by a ::TMemoryStream. The dynamic_cast rejects an object whose native stream is of another
    // kind.
    auto memory = [](NativeCall &c) -> ::TMemoryStream & {
        auto *m = dynamic_cast<::TMemoryStream *>(&streamOf(c));
        if (!m) c.raise(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        return *m;
    };
    e.registerMethod(ms, QStringLiteral("procedure Clear;"), [memory](NativeCall &c) { memory(c).Clear(); });
    e.registerMethod(ms, QStringLiteral("procedure SetSize(NewSize: LongInt);"), [memory](NativeCall &c) {
        checkGrowth(c, memory(c), c.toInt(1));
        if (!memory(c).SetSize(c.toInt(1))) c.raise(QStringLiteral("Stream size change failed"), QStringLiteral("EStreamError"));
    });
    e.registerMethod(ms, QStringLiteral("procedure LoadFromFile(const FileName: string);"), [memory](NativeCall &c) {
        const QString path = RunFilePath(c.toStr(1));
        QString error;
        // Checks the size on disk before loading. A missing file has size 0 here and passes, so it
        // is LoadFromFile that reports it.
        c.checkLength(QFileInfo(path).size());
        if (!memory(c).LoadFromFile(path, &error))
            c.raise(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error), QStringLiteral("EFOpenError"));
    });
    e.registerMethod(ms, QStringLiteral("procedure SaveToFile(const FileName: string);"), [memory](NativeCall &c) {
        const QString path = RunFilePath(c.toStr(1));
        QString error;
        if (!memory(c).SaveToFile(path, &error))
            c.raise(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error), QStringLiteral("EFCreateError"));
    });
    e.registerMethod(ms, QStringLiteral("procedure LoadFromStream(Stream: TStream);"), [memory](NativeCall &c) {
        ::TStream &src = streamArg(c, 1);
        // Rewinds the source so that all of it is copied, wherever its position stood; the memory
        // stream's old content is replaced.
        src.SetPosition(0);
        memory(c).SetBytes(readBytes(c, src, src.Size()));
    });
    e.registerMethod(ms, QStringLiteral("procedure SaveToStream(Stream: TStream);"), [memory](NativeCall &c) {
        ::TStream &dst = streamArg(c, 1);
        // Takes the whole content regardless of this stream's position, and writes it at the
        // target's current position.
        const QByteArray &b = memory(c).Bytes();
        checkGrowth(c, dst, dst.Position() + b.size());
        StreamGuard(c, [&] { dst.WriteBuffer(b.constData(), b.size()); });
    });

    // ---- TFileStream ----
    e.registerConstructor(k.fileStream, QStringLiteral("constructor Create(const FileName: string; Mode: Word);"), [](NativeCall &c) {
        const QString path = RunFilePath(c.toStr(0));
        ::TFileStream *f = nullptr;
        // If opening fails, StreamGuard raises and the routine ends here, so a null f is never
        // wrapped.
        StreamGuard(c, [&] { f = new ::TFileStream(path, uint32_t(c.toInt(1))); });
        c.result() = WrapStream(c.constructedClass(), f, true);
    });

    // ---- TStringStream ----
    ClassInfo *ss = k.stringStream;
    e.registerConstructor(ss, QStringLiteral("constructor Create(const AString: string);"), [](NativeCall &c) {
        auto *m = new ::TMemoryStream;
        // The text is held as UTF-8, so Size and Position count bytes: "é" takes two.
        m->SetBytes(c.toStr(0).toUtf8());
        c.result() = WrapStream(c.constructedClass(), m, true);
    });
    e.registerProperty(ss, QStringLiteral("DataString: string"), [memory](NativeCall &c) {
        // Decodes the entire content, not just the part after the position. The empty setter makes
        // the property read-only.
        c.setStr(DecodeTextBytes(memory(c).Bytes()));
    }, {});
    e.registerMethod(ss, QStringLiteral("function ReadString(Count: LongInt): string;"), [](NativeCall &c) {
        // Count is in bytes, not characters: "né" holds three, so reading two stops in the middle
        // of the é.
        c.setStr(DecodeTextBytes(readBytes(c, streamOf(c), c.toInt(1))));
    });
    e.registerMethod(ss, QStringLiteral("procedure WriteString(const AString: string);"), [](NativeCall &c) {
        ::TStream &s = streamOf(c);
        const QByteArray b = c.toStr(1).toUtf8();
        // Uses the encoded length, which can exceed the number of characters in the string.
        checkGrowth(c, s, s.Position() + b.size());
        s.Write(b.constData(), b.size());
    });
}

} // namespace stdlib
} // namespace pscript
