// GRAPHICS, HTTP and REGEXT: the stock Graphics unit with the program's picture routines, the web
// toolkit's classes, the codecs and digests, and the regular-expression class.
#include "HostUnitTable.h"
#include "HostUnits_p.h"
#include "ScriptExecClass.h"
#include "SynaCodecs.h"
#include "foundation/formats/Md5.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/regex/RegExtClass.h"
#include "positions/check/DefEngineExtractor.h"
#include "script/engine/HostObjects.h"
#include "script/engine/RunFolder.h"
#include "script/stdgfx/GraphicsUnit.h"
#include "script/stdlib/ScriptStrings.h"
#include "script/stdlib/StockUnits.h"
#include "texttools/content/ContentAnalizClass.h"
#include "texttools/content/StopWordsClass.h"
#include "texttools/content/WordListPack.h"
#include "web/extract/LinkExtractor.h"
#include "web/extract/LinkExtractorEx.h"
#include "web/extract/TagExtractorEx.h"
#include "web/http/HttpClass.h"
#include "web/params/CountText.h"
#include "web/params/ParamRecords.h"
#include "web/params/ParamsWhois.h"
#include "web/params/ValParameterClass.h"
#include "web/pictures/PictureFiles.h"
#include "web/whois/NameLookup.h"
#include "web/whois/WhoisDates.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace qx {

using pscript::ClassInfo;
using pscript::NativeCall;
using pscript::ScriptEngine;
using pscript::Value;
using pscript::self;
using namespace hostunits;

namespace {

// Registers the picture, web and regular-expression units for scripts by wrapping the program's
// C++ classes and free functions. A script call reaches a lambda that unwraps its object with
// self, forwards the arguments and converts the answer to a script value. Much of the code settles
// who owns what: objects a script creates are owned or shared, while lists, elements and clients
// inside them are handed out as borrowed wrappers tied to a lifetime token. buildHttp registers
// types and classes in dependency order and passes their handles along in Classes. The three units
// are prepared once, on top of SYSTEM and CLASSES, and then bound to each engine.
void ctor(ScriptEngine &e, ClassInfo *cls, const char *declaration, pscript::NativeFn f)
{
    if (!e.registerConstructor(cls, QString::fromUtf8(declaration), std::move(f)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}
// The setter defaults to an empty function, which makes the property read-only for scripts.
void prop(ScriptEngine &e, ClassInfo *cls, const char *declaration, pscript::NativeFn get, pscript::NativeFn set = {})
{
    if (!e.registerProperty(cls, QString::fromUtf8(declaration), std::move(get), std::move(set)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}
void type(ScriptEngine &e, const char *name, const char *declaration)
{
    if (!e.registerType(QString::fromLatin1(name), QString::fromUtf8(declaration)))
        throw std::runtime_error(std::string("type refused: ") + name);
}

// Script records are filled by position, so the values must come in the order of the fields in the
// record's type declaration. For TCYData, cell 0 is CY and cell 1 is Rank, and a swap would go
// unnoticed.
Value record(std::initializer_list<Value> fields)
{
    auto *a = new pscript::ArrayObj(fields.size());
    size_t i = 0;
    for (const Value &f : fields) a->cells()[i++] = f;
    return Value::fromHeap(a);
}
Value i64(int64_t v) { return Value::fromInt(v); }
Value str(const QString &s) { return Value::fromStr(s); }

// Accepts whatever the script passed: a value that is no array gives an empty list, and an element
// that is no string becomes an empty one. Keeping a place for it stops the later elements from
// shifting.
QStringList stringArray(const Value &v)
{
    QStringList out;
    if (v.t != pscript::VT::Heap || !v.h) return out;
    if (auto *a = dynamic_cast<pscript::ArrayObj *>(v.h))
        for (const Value &x : a->cells()) out << (x.t == pscript::VT::Str ? x.str() : QString());
    return out;
}

// The way back from stringArray: a new script array of exactly the list's length, handed to the
// returned Value, which takes charge of the heap object.
Value stringArrayValue(const QStringList &list)
{
    auto *a = new pscript::ArrayObj(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) a->cells()[size_t(i)].setStr(list[i]);
    return Value::fromHeap(a);
}

// ---- GRAPHICS --------------------------------------------------------------------------------------

QSize rescaledSize(const QSize &source, int thumb)
{
    // The longer side becomes thumb and the other follows in proportion. For 800x600 and 100 the
    // height is 100*600/800 = 75, giving 100x75, while 600x800 gives 75x100. The max(1, ...) keeps
    // an empty picture from dividing by zero.
    const int w = source.width(), h = source.height();
    if (w >= h) return QSize(thumb, int(std::lround(double(thumb) * h / std::max(1, w))));
    return QSize(int(std::lround(double(thumb) * w / std::max(1, h))), thumb);
}

void rescale(pscript::ScriptImage &source, pscript::ScriptImage &target, int thumb)
{
    // Pictures are only ever made smaller. One that already fits in both directions is copied as
    // it is: 300x200 with a limit of 300 keeps its size.
    if (thumb >= source.width() && thumb >= source.height()) {
        target.assign(source);
        return;
    }
    const QSize size = rescaledSize(QSize(source.width(), source.height()), thumb);
    // The proportions are already worked into size, so the scaler is told to ignore the aspect
    // ratio. Letting it keep the ratio could shave off another pixel after the rounding.
    target.setImage(source.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void buildGraphics(ScriptEngine &e)
{
    // The stock unit must be registered first, because the declarations below use its TBitmap
    // type.
    pscript::RegisterGraphicsUnit(e);
    fn(e, "procedure RescaleImageBitmap(Source, Target: TBitmap; const ThumbSize: integer);", [](NativeCall &c) {
        const auto source = pscript::ScriptGraphic(c.arg(0));
        const auto target = pscript::ScriptGraphic(c.arg(1));
        // Both bitmaps must exist before either is touched, since rescale takes them by reference.
        if (!source || !target) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        rescale(*source, *target, int(c.toInt(2)));
    });
    fn(e, "function LoadAnyPictureFile(const FileName: string; Pic: TBitmap; const PicSize: integer): boolean;", [](NativeCall &c) {
        const auto pic = pscript::ScriptGraphic(c.arg(1));
        QImageReader reader(pscript::RunFilePath(c.toStr(0)));
        QImage image = reader.read();
        // A missing bitmap, an unreadable file and a picture beyond the permitted size all end in
        // false, and the script's bitmap keeps its old content.
        if (!pic || image.isNull() || !pscript::ScriptImage::sizeAllowed(image.width(), image.height())) {
            c.setBool(false);
            return;
        }
        auto loaded = pscript::ScriptImage::create(pscript::ScriptImage::Kind::Bitmap, image);
        // A positive PicSize limits the longer side, and zero or a negative one keeps the full
        // size. The picture was loaded into an image of its own, so the script's bitmap is written
        // only once, with the final result.
        if (c.toInt(2) > 0) rescale(*loaded, *pic, int(c.toInt(2)));
        else pic->assign(*loaded);
        c.setBool(true);
    });
    fn(e, "function LoadAnyPictureFromURL(const URL,ext: string; var FileName: string): boolean;", [](NativeCall &c) {
        // an extension that is no plain one gives way to the answer's own type
        const QString ext = PictureExtension(c.toStr(1)).isEmpty() ? QString() : c.toStr(1);
        QString file;
        // The leading :: picks the program's function of the same name. FileName is assigned only
        // on success, so after a false the script's variable is unchanged.
        const bool ok = ::LoadAnyPictureFromURL(c.toStr(0), ext, file);
        if (ok) c.arg(2).setStr(file);
        c.setBool(ok);
    });
}

// ---- HTTP ------------------------------------------------------------------------------------------

// A script's HTTP client: the client with the script's event handlers.
class ScriptHttp : public THttpClass, public std::enable_shared_from_this<ScriptHttp> {
public:
    // Empty until a script assigns the matching event property. The hooks set in the constructor
    // test them each time an event fires, so a handler can be set, changed or cleared between
    // requests.
    pscript::ScriptCallback begin, finish, status;
    // The hooks capture this as a plain pointer, so the object must stay at its address. That
    // holds because it lives either behind a shared pointer or as a member of ScriptParam, which
    // is itself held that way.
    ScriptHttp()
    {
        SetMaxBodySize(qx::kPageAnswerLimit); // a script reads pages and services' answers
        OnBeginQuery = [this](THttpClass *, const QString &url) {
            // The sender is looked up from the native pointer, so the handler gets the script's
            // own object for this client and not a second wrapper around it.
            std::vector<Value> a{ScriptEngine::findObject(this), str(url)};
            if (begin.isSet()) (void)begin.call(a);
        };
        OnFinishQuery = [this](THttpClass *, const QString &url, const QString &st) {
            std::vector<Value> a{ScriptEngine::findObject(this), str(url), str(st)};
            if (finish.isSet()) (void)finish.call(a);
        };
        OnStatus = [this](THttpClass *, const QString &value, int64_t loaded) {
            // The argument order here must follow the TStatusEvent declaration: sender, text, then
            // the loaded byte count.
            std::vector<Value> a{ScriptEngine::findObject(this), str(value), i64(loaded)};
            if (status.isSet()) (void)status.call(a);
        };
    }
};

// A script's parameter fetcher, whose client is a script client.
struct ScriptParam : std::enable_shared_from_this<ScriptParam> {
    // Declared before param because param keeps a plain pointer to it: members are built in this
    // order and destroyed in reverse, so the client is there before the fetcher and outlasts it.
    ScriptHttp http;
    TValParameterClass param;
    // a script's own client given as HttpData lives as long as the fetcher uses it, also after the
    // script frees its object
    std::shared_ptr<ScriptHttp> lent;
    // The fetcher starts with its own client. Assigning HttpData can switch to a lent one, and
    // assigning nil brings this one back.
    explicit ScriptParam(const QString &url) : param(url) { param.SetHttpData(&http); }
};

// A TLinkExtractorEx as scripts see it: their own extractor, or the links an engine extractor found.
struct LinkExView {
    // A view normally has either own or engine set. With own the script may change the list, while
    // an engine view is only for reading. When both are null the view counts as empty.
    std::unique_ptr<TLinkExtractorEx> own;
    // Borrowed from a ScriptEngineExtractor, whose destructor sets it back to null. A script can
    // hold the view longer than the extractor exists.
    TdefEngineExtractor *engine = nullptr;
    // The elements handed out live while this token does: a new text or extraction replaces it, and
    // calls through the old elements then raise "Access violation" instead of reaching freed ones.
    std::shared_ptr<const void> alive = std::make_shared<int>(0);
    // Elements replaced through Items[] (the list frees nothing it loses): kept until the view goes.
    std::vector<std::unique_ptr<TLinkEXElement>> replaced;
    // Replacing the token drops its last strong reference, so weak references held by element
    // wrappers expire at once. It must run before the native list frees or rebuilds its elements.
    void renew() { alive = std::make_shared<int>(0); }
    int32_t count() const { return own ? own->GetCount() : engine ? engine->Count() : 0; }
    TLinkEXElement *item(int64_t i) const
    {
        // This check also protects the engine pointer: when neither source is present, count() is
        // 0 and any index raises before engine is followed.
        if (i < 0 || i >= count())
            throw pscript::ScriptError(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(i));
        return own ? own->GetItem(int32_t(i)) : engine->Item(int32_t(i));
    }
    // The gate for everything that changes the list. A view without an extractor of its own raises
    // here, which is what makes an engine's links read-only.
    TLinkExtractorEx &extractor()
    {
        if (!own) throw pscript::ScriptError(QStringLiteral("Exception"), QStringLiteral("The engine's link list is read-only"));
        return *own;
    }
};

struct ScriptEngineExtractor {
    TdefEngineExtractor extractor;
    // Shared and not embedded, since the Links property hands the same view to scripts, and a
    // script variable may keep it after this object is gone.
    std::shared_ptr<LinkExView> links = std::make_shared<LinkExView>();
    ScriptEngineExtractor() { links->engine = &extractor; }
    ~ScriptEngineExtractor()
    {
        // For a view that outlives its engine, the null pointer makes Count return 0 and renew()
        // expires the elements handed out, so nothing can reach the extractor being destroyed.
        links->engine = nullptr;
        links->renew();
    }
};

// Handles that buildHttp gathers and lends to the other builders. The struct is a local of that
// function, so lambdas must capture the single pointers they need and not a reference to it.
struct Classes {
    ClassInfo *strings, *stringList, *icon, *http, *links, *linkEx, *linkExElement;
};

Value iconValue(ClassInfo *icon, const QByteArray &bytes)
{
    QImage image;
    // Missing bytes and bytes that are no readable picture both give an empty Value, which scripts
    // see as nil. Callers need no separate error path.
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return Value();
    return pscript::NewGraphicValue(icon, image);
}

void buildHttpTypes(ScriptEngine &e)
{
    // The order matters: it fixes the ordinals 0 to 3, and the RobotsData property passes the
    // native bits on as a set without translating them.
    type(e, "TMetaRobot", "(ikNOFOLOW,ikNOINDEX,ikINDEX,ikFOLOW)");
    type(e, "TMetaRobots", "set of TMetaRobot");
    type(e, "TStartEvent", "procedure (Sender: TObject; const URL: string);");
    type(e, "TFinishEvent", "procedure (Sender: TObject; const URL,status: string)");
    type(e, "TStatusEvent", "procedure (Sender: TObject; const Value: String; const LoadedBytes: Int64)");
    // The value records below are filled by position through record(), so adding or reordering a
    // field here means changing the matching call as well.
    type(e, "TCYData", "record CY: Int64; Rank: Integer; end;");
    type(e, "TYahooData", "record Index,Back: Int64; end;");
    type(e, "TRamblerData", "record Sites,Documents: Int64; end;");
    type(e, "TRamblerTop100Data", "record Sites,Resourses: Int64; end;");
    type(e, "TAportDirData", "record Sites,Documents: Int64; end;");
    type(e, "TWhoisDomainInfo", "record CreatedDate,ExpiredDate,Source : string; DaysLost: integer; end;");
    type(e, "TGeoLocaleData", "record Country,CountryCode,Sity,Region,Source: string; end;");
    // These numbers reach SetProxyData2 unchanged as its ProxyType argument, so they have to agree
    // with what the client expects.
    for (const auto &[name, v] : {std::pair{"ikHttpProxy", 0}, std::pair{"ikSOCKS4Proxy", 1}, std::pair{"ikSOCKS5Proxy", 2}})
        (void)e.registerConstant(QString::fromLatin1(name), QStringLiteral("Integer"), Value::fromInt(v));
}

void buildLinkExtractor(ScriptEngine &e, const Classes &k)
{
    ClassInfo *links = k.links;
    ctor(e, links, "constructor Create;", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TLinkExtractor); });
    method(e, links, "procedure SetData(const data,url: string);", [](NativeCall &c) { self<TLinkExtractor>(c)->SetData(c.toStr(1), c.toStr(2)); });
    method(e, links, "procedure Clear", [](NativeCall &c) { self<TLinkExtractor>(c)->Clear(); });
    method(e, links, "function Extract:boolean", [](NativeCall &c) { c.setBool(self<TLinkExtractor>(c)->Extract()); });
    ClassInfo *strings = k.strings;
    // The script gets a live view of the member list and not a copy. The lifetime of the extractor
    // object goes with it, so a list kept in a variable is known to be dead once its extractor is
    // freed. The two link lists below work alike.
    prop(e, links, "InSideLinks: TStrings", [strings](NativeCall &c) { c.result() = pscript::WrapOutsideStrings(strings, &self<TLinkExtractor>(c)->InSideLinks, pscript::lifetimeOf(c.arg(0))); });
    prop(e, links, "OutSideLinks: TStrings", [strings](NativeCall &c) { c.result() = pscript::WrapOutsideStrings(strings, &self<TLinkExtractor>(c)->OutSideLinks, pscript::lifetimeOf(c.arg(0))); });
    prop(e, links, "SubDomainsLinks: TStrings", [strings](NativeCall &c) { c.result() = pscript::WrapOutsideStrings(strings, &self<TLinkExtractor>(c)->SubDomainsLinks, pscript::lifetimeOf(c.arg(0))); });
    prop(e, links, "CheckInMetaRobots: boolean", [](NativeCall &c) { c.setBool(self<TLinkExtractor>(c)->CheckInMetaRobots); },
         [](NativeCall &c) { self<TLinkExtractor>(c)->CheckInMetaRobots = c.toBool(1); });
    prop(e, links, "UseReshotka: boolean", [](NativeCall &c) { c.setBool(self<TLinkExtractor>(c)->UseReshotka); },
         [](NativeCall &c) { self<TLinkExtractor>(c)->UseReshotka = c.toBool(1); });
    prop(e, links, "RobotsData: TMetaRobots", [](NativeCall &c) {
        // A script set is passed as four 64-bit words, room for 256 members. Only the first is
        // needed for four flags: bit 0 is ikNOFOLOW and bit 2 is ikINDEX, so the value 5 means
        // both of these.
        const uint64_t w[4] = {uint64_t(self<TLinkExtractor>(c)->RobotsData), 0, 0, 0};
        c.result().setSet(w);
    });
}

void buildHttpClass(ScriptEngine &e, const Classes &k)
{
    ClassInfo *h = k.http;
    ctor(e, h, "constructor Create", [](NativeCall &c) {
        // The client has to be held by a shared pointer: the LinkExtractor and HttpData properties
        // call weak_from_this(), which yields a usable reference only for shared objects. The stop
        // function gets back the pointer stored here, so its cast must name the same type.
        Value v = pscript::wrapShared(c.constructedClass(), std::make_shared<ScriptHttp>());
        // a stop of the run ends the client's request at once
        ScriptEngine::setStopFunction(v, [](void *p) { static_cast<ScriptHttp *>(p)->Stop(); });
        c.result() = v;
    });
    // A short way to the native client. It has no captures, so copying it into the lambdas below
    // costs nothing and leaves no reference to this function's locals.
    auto H = [](NativeCall &c) { return self<ScriptHttp>(c); };
    method(e, h, "procedure SetProxyData(ProxyHost,ProxyPort,ProxyUser,ProxyPass: string)",
           [H](NativeCall &c) { H(c)->SetProxyData(c.toStr(1), c.toStr(2), c.toStr(3), c.toStr(4)); });
    method(e, h, "procedure SetProxyData2(ProxyHost,ProxyPort,ProxyUser,ProxyPass: string; const ProxyType: Integer)",
           [H](NativeCall &c) { H(c)->SetProxyData2(c.toStr(1), c.toStr(2), c.toStr(3), c.toStr(4), int32_t(c.toInt(5))); });
    method(e, h, "function HttpQuery(const URL: string; const Method: string; const ToLower: boolean): boolean",
           [H](NativeCall &c) { c.setBool(H(c)->HttpQuery(c.toStr(1), c.toStr(2), c.toBool(3))); });
    method(e, h, "function GetCorrectURL(const URLself,URL: string): string",
           [H](NativeCall &c) { c.setStr(H(c)->GetCorrectURL(c.toStr(1), c.toStr(2))); });
    method(e, h, "procedure Stop", [H](NativeCall &c) { H(c)->Stop(); });
    ClassInfo *icon = k.icon;
    // The client returns raw bytes, which iconValue decodes. With no icon or an unreadable one the
    // script receives nil and must test for it.
    method(e, h, "function GetFavoritIconData: TIcon", [H, icon](NativeCall &c) { c.result() = iconValue(icon, H(c)->GetFavoritIconData()); });
    method(e, h, "function AddMimeType(const value: string): boolean", [H](NativeCall &c) { c.setBool(H(c)->AddMimeType(c.toStr(1))); });
    method(e, h, "procedure AddMimeTypes(val: TStrings)", [H](NativeCall &c) {
        // A nil or foreign list is skipped without an error, unlike the stream and bitmap
        // routines, which raise an access violation.
        if (QStringList *l = pscript::ScriptStringList(c.arg(1))) H(c)->AddMimeTypes(*l);
    });
    method(e, h, "function DeleteMimeType(const value: string): boolean", [H](NativeCall &c) { c.setBool(H(c)->DeleteMimeType(c.toStr(1))); });
    method(e, h, "function ClearBreake(const s: string): string", [](NativeCall &c) { c.setStr(THttpClass::ClearBreake(c.toStr(1))); });
    method(e, h, "procedure SetFlagStronglyUtf8(const value: boolean)", [H](NativeCall &c) { (void)H(c)->SetFlagStronglyUtf8(c.toBool(1)); });
    method(e, h, "procedure SetContendSend(const Value: string)", [H](NativeCall &c) { H(c)->SetContendSend(c.toStr(1)); });
    method(e, h, "function GetSimplyFavIcon(const URL: string): TIcon",
           [H, icon](NativeCall &c) { c.result() = iconValue(icon, H(c)->GetSimplyFavIcon(c.toStr(1))); });
    method(e, h, "procedure SetTimeOut(const val: Integer)", [H](NativeCall &c) { H(c)->SetTimeout(int(c.toInt(1))); });

    ClassInfo *strings = k.strings, *stringList = k.stringList, *links = k.links;
    prop(e, h, "Data: string", [H](NativeCall &c) { c.setStr(H(c)->Data); });
    prop(e, h, "Error: string", [H](NativeCall &c) { c.setStr(H(c)->Error); });
    // Shows the client's own list, so its content can change with the client's work. A script that
    // wants to keep the entries has to copy them.
    prop(e, h, "RedirectedList: TStrings", [H, strings](NativeCall &c) { c.result() = pscript::WrapOutsideStrings(strings, &H(c)->RedirectedList, pscript::lifetimeOf(c.arg(0))); });
    prop(e, h, "HTTPCode: integer", [H](NativeCall &c) { c.setInt(H(c)->GetHttpCode()); });
    prop(e, h, "MimeTypes: TStringList", [H, stringList](NativeCall &c) { c.result() = pscript::WrapOutsideStrings(stringList, &H(c)->MimeTypes, pscript::lifetimeOf(c.arg(0))); });
    prop(e, h, "Title: string", [H](NativeCall &c) { c.setStr(H(c)->Title); });
    prop(e, h, "FavoritIconLink: string", [H](NativeCall &c) { c.setStr(H(c)->FavoritIconLink); });
    prop(e, h, "Md5URL: string", [H](NativeCall &c) { c.setStr(H(c)->Md5URL); });
    // Read with an atomic load, so the flag can be polled while a request runs on another thread.
    prop(e, h, "IsProcessing: boolean", [H](NativeCall &c) { c.setBool(H(c)->IsProcessing.load()); });
    prop(e, h, "Size: Int64", [H](NativeCall &c) { c.setInt(H(c)->Size); });
    // Writing goes through the client's setter and not straight into the field, so that whatever
    // the setter does beyond storing is kept. GetFavIcon follows the same rule.
    prop(e, h, "RangeEnd: integer", [H](NativeCall &c) { c.setInt(H(c)->RangeEnd); }, [H](NativeCall &c) { H(c)->SetFRangeEnd(int32_t(c.toInt(1))); });
    prop(e, h, "GetFavIcon: boolean", [H](NativeCall &c) { c.setBool(H(c)->GetFavIcon); }, [H](NativeCall &c) { (void)H(c)->SetfGetFavIcon(c.toBool(1)); });
    // The wrapper is only borrowed: it carries a weak reference to the client, so an extractor
    // kept in a script variable stops working when the client goes. Assigning back the client's
    // own extractor is accepted and changes nothing.
    prop(e, h, "LinkExtractor: TLinkExtractor",
         [H, links](NativeCall &c) { c.result() = pscript::wrapBorrowed(links, H(c)->LinkExtractor, H(c)->weak_from_this()); },
         [H](NativeCall &c) {
             // the client owns its extractor: a script may read and drive it, not hand over its own
             if (ScriptEngine::nativeObject(c.arg(1)) != H(c)->LinkExtractor)
                 c.raise(QStringLiteral("LinkExtractor belongs to its client and cannot be replaced"));
         });
    // Assignment stores a callable made from the script's procedure, and reading gives that
    // procedure back. The native hook is never exchanged, so the new handler takes effect from the
    // next event.
    prop(e, h, "OnBeginQuery: TStartEvent", [H](NativeCall &c) { c.result() = H(c)->begin.procedure(); },
         [H](NativeCall &c) { H(c)->begin = c.callback(c.arg(1)); });
    prop(e, h, "OnFinishQuery: TFinishEvent", [H](NativeCall &c) { c.result() = H(c)->finish.procedure(); },
         [H](NativeCall &c) { H(c)->finish = c.callback(c.arg(1)); });
    prop(e, h, "OnStatus: TStatusEvent", [H](NativeCall &c) { c.result() = H(c)->status.procedure(); },
         [H](NativeCall &c) { H(c)->status = c.callback(c.arg(1)); });
}

// The number is cast to TColumnDataAction without a check, so the ids written in this unit must
// keep in step with that enumeration.
int64_t action(ScriptParam &p, int id) { return p.param.GetDataByAction(TColumnDataAction(id)); }

// Used by both whois methods. The values follow TWhoisDomainInfo: created, expired, source, then
// days.
Value whoisValue(const TWhoisDomainInfo &w) { return record({str(w.CreatedDate), str(w.ExpiredDate), str(w.Source), i64(w.DaysLost)}); }

void buildValParameter(ScriptEngine &e, const Classes &k)
{
    ClassInfo *pc = e.registerClass(QStringLiteral("TValParameterClass"), QStringLiteral("TObject"));
    ctor(e, pc, "constructor Create(const URL: string)", [](NativeCall &c) {
        Value v = pscript::wrapShared(c.constructedClass(), std::make_shared<ScriptParam>(c.toStr(0)));
        // Both parts need stopping: the fetcher, so that it starts no further step, and its own
        // client, which may be in the middle of a request. A lent client that a script created has
        // a stop function of its own.
        ScriptEngine::setStopFunction(v, [](void *p) {
            auto *sp = static_cast<ScriptParam *>(p);
            sp->param.StopAction();
            sp->http.Stop();
        });
        c.result() = v;
    });
    auto P = [](NativeCall &c) { return self<ScriptParam>(c); };
    // The leading :: selects the free function, since the script method has the same name. The
    // object takes no part in it, and the answer depends only on the argument.
    method(e, pc, "function GetUrlIP(const URL: string): string", [](NativeCall &c) { c.setStr(::GetUrlIP(c.toStr(1))); });
    method(e, pc, "function GetDomainNameByIP(const IP:string): string", [](NativeCall &c) { c.setStr(::GetDomainNameByIP(c.toStr(1))); });
    method(e, pc, "function ExtractString(const Source,StartStr,EndStr: string): string",
           [](NativeCall &c) { c.setStr(::ExtractString(c.toStr(1), c.toStr(2), c.toStr(3))); });
    // Each field is a separate call to the fetcher, id 2 for CY and then id 3 for Rank. A braced
    // list is evaluated from left to right, so that order is certain.
    method(e, pc, "function GetCyRangValue: TCYData", [P](NativeCall &c) { c.result() = record({i64(action(*P(c), 2)), i64(action(*P(c), 3))}); });
    // Only the picture's address is put together from the host name. Nothing is requested here, so
    // the method works without a connection.
    method(e, pc, "function GetPicCYWithWWW: string",
           [P](NativeCall &c) { c.setStr(QStringLiteral("http://www.yandex.ru/cycounter?") + P(c)->param.HostWithWWW); });
    method(e, pc, "function GetPicCYNoWWW: string",
           [P](NativeCall &c) { c.setStr(QStringLiteral("http://www.yandex.ru/cycounter?") + P(c)->param.HostNoWWW); });
    // the counters, each one parameter of the catalogue
    const std::pair<const char *, int> counters[] = {
        {"function GetLinksFromYandexDir: Cardinal", 4}, {"function GetYandexBackLinks: Int64", 5},
        {"function GetYandexIndexedLinks: int64", 6}, {"function GetYandexBlogBackLinks: Int64", 7},
        {"function GetGooglePR: integer", 8}, {"function GetGoogleIndexedLinks: Int64", 9},
        {"function GetGoogleBackLinks: Int64", 10}, {"function GetLinksFromDMOZ: Int64", 11},
        {"function GetRamblerIndexLinks: Int64", 14}, {"function GetMailDirLinks: Int64", 19},
        {"function GetMsnIndexLinks: Int64", 22}, {"function GetMsnBackLinks: Int64", 23},
        {"function GetAltaVistaIndexLinks: Int64", 24}, {"function GetAltaVistaBackLinks: Int64", 25},
        {"function GetSitesListOnIP: Int64", 26}, {"function GetAlexaRang: Int64", 27}};
    // The id is copied into each lambda by an init-capture. The loop variables are gone when the
    // lambda runs, and a structured binding cannot be captured plainly before C++20.
    for (const auto &[decl, id] : counters) method(e, pc, decl, [P, id = id](NativeCall &c) { c.setInt(action(*P(c), id)); });
    method(e, pc, "function GetGooglePRByDataCenter(const Host: string): Integer", [P](NativeCall &c) { c.setInt(action(*P(c), 8)); });
    // Makes the native for a record of two counters. The first id fills the first field, so
    // pair(12, 13) puts action 12 into Index and action 13 into Back of TYahooData.
    auto pair = [P](int a, int b) { return [P, a, b](NativeCall &c) { c.result() = record({i64(action(*P(c), a)), i64(action(*P(c), b))}); }; };
    method(e, pc, "function GetYahooIndexAndBackLinks: TYahooData", pair(12, 13));
    method(e, pc, "function GetRamblerBackLinks: TRamblerData", pair(15, 16));
    method(e, pc, "function GetRamblerTop100Links: TRamblerTop100Data", pair(17, 18));
    method(e, pc, "function GetAportDirLinks: TAportDirData", pair(20, 21));
    method(e, pc, "function GetWhoisInfo(const GetDates: boolean; const AsIpSympleWhois: boolean): TWhoisDomainInfo",
           [P](NativeCall &c) { c.result() = whoisValue(::GetWhoisInfo(P(c)->param, c.toBool(1), c.toBool(2))); });
    method(e, pc, "function GetWhoisIpInfo(const IP: string): TWhoisDomainInfo",
           [P](NativeCall &c) { c.result() = whoisValue(::GetWhoisIpInfo(P(c)->param, c.toStr(1))); });
    method(e, pc, "function GetGeoLocaleIP: TGeoLocaleData", [P](NativeCall &c) {
        // Fetched once into a local, so that the five fields of the record come from the same
        // answer.
        const TGeoLocaleData g = ::GetGeoLocaleIP(P(c)->param);
        c.result() = record({str(g.Country), str(g.CountryCode), str(g.Sity), str(g.Region), str(g.Source)});
    });
    ClassInfo *http = k.http;
    prop(e, pc, "HttpData: THttpClass",
         [P, http](NativeCall &c) {
             ScriptParam *p = P(c);
             // The downcast holds because each client ever given to param is a ScriptHttp: the
             // constructor passes the member, and the setter below takes only that type. Setting
             // another kind of client elsewhere would break it.
             auto *client = static_cast<ScriptHttp *>(p->param.HttpData());
             // the fetcher's own client goes with the fetcher; a lent one with its last holder
             c.result() = client == &p->http ? pscript::wrapBorrowed(http, client, p->weak_from_this())
                                             : pscript::wrapBorrowed(http, client, client->weak_from_this());
         },
         [P, http](NativeCall &c) {
             ScriptParam *p = P(c);
             auto *client = pscript::argObject<ScriptHttp>(c, 1, http);
             // another fetcher's own client has no share to keep: it serves while that fetcher lives
             p->lent = client ? client->weak_from_this().lock() : nullptr;
             // Assigning nil returns the fetcher to its own client, so param is never left without
             // one. By this point lent has already let go of a client lent earlier.
             p->param.SetHttpData(client ? client : &p->http);
         });
    // A new address goes in through SetfUrl. The host and digest forms registered below have no
    // setter, so scripts change the address only here.
    prop(e, pc, "URLLink: string", [P](NativeCall &c) { c.setStr(P(c)->param.URLLink); }, [P](NativeCall &c) { P(c)->param.SetfUrl(c.toStr(1)); });
    const std::pair<const char *, QString TValParameterClass::*> forms[] = {
        {"HostLink: string", &TValParameterClass::HostLink}, {"HostNoWWW: string", &TValParameterClass::HostNoWWW},
        {"HostWithWWW: string", &TValParameterClass::HostWithWWW}, {"HostWithHttp: string", &TValParameterClass::HostWithHttp},
        {"URLMd5: string", &TValParameterClass::URLMd5}, {"HostMd5: string", &TValParameterClass::HostMd5}};
    // Each form is a QString member reached through a pointer to member, so one lambda shape
    // serves the whole table. A new form needs only another row.
    for (const auto &[decl, member] : forms) prop(e, pc, decl, [P, m = member](NativeCall &c) { c.setStr(P(c)->param.*m); });
    // Unlike the forms above this is a method call, made anew each time the property is read, so a
    // script should keep the result if it needs it repeatedly.
    prop(e, pc, "UrlIP: string", [P](NativeCall &c) { c.setStr(P(c)->param.UrlIP()); });
}

void buildLinkExtractorEx(ScriptEngine &e, const Classes &k)
{
    ClassInfo *ex = k.linkEx, *el = k.linkExElement;
    ctor(e, el, "constructor Create(sender: TLinkExtractorEx; const sData: string)", [ex](NativeCall &c) {
        // The sender may be nil, or an engine's view that has no extractor of its own. In both
        // cases the element is made without an owner and not refused.
        LinkExView *owner = pscript::argObject<LinkExView>(c, 0, ex);
        c.result() = pscript::wrapOwned(c.constructedClass(), new TLinkEXElement(owner && owner->own ? owner->own.get() : nullptr, c.toStr(1)));
    });
    method(e, el, "function GetParamValue(const ParamName: string): string",
           [](NativeCall &c) { c.setStr(self<TLinkEXElement>(c)->GetParamValue(c.toStr(1))); });
    prop(e, el, "Name: string", [](NativeCall &c) { c.setStr(self<TLinkEXElement>(c)->Name); });
    prop(e, el, "Source: string", [](NativeCall &c) { c.setStr(self<TLinkEXElement>(c)->Source); });
    prop(e, el, "hRef: string", [](NativeCall &c) { c.setStr(self<TLinkEXElement>(c)->hRef); });
    prop(e, el, "PosStart: LongInt", [](NativeCall &c) { c.setInt(self<TLinkEXElement>(c)->PosStart); });
    prop(e, el, "PosEnd: LongInt", [](NativeCall &c) { c.setInt(self<TLinkEXElement>(c)->PosEnd); });
    prop(e, el, "sIndex: LongInt", [](NativeCall &c) { c.setInt(self<TLinkEXElement>(c)->sIndex); });

    ctor(e, ex, "constructor Create(const value: string)", [](NativeCall &c) {
        // Objects of this script class are always a shared LinkExView, whether made here or handed
        // out by an engine extractor's Links. This constructor fills own, which is what makes the
        // list changeable.
        auto v = std::make_shared<LinkExView>();
        v->own = std::make_unique<TLinkExtractorEx>(c.toStr(0));
        c.result() = pscript::wrapShared(c.constructedClass(), v);
    });
    auto X = [](NativeCall &c) { return self<LinkExView>(c); };
    // Used by the calls that free or rebuild elements. Asking for the extractor first means a
    // read-only view raises before anything is lost, and renewing before the native call means old
    // elements are expired by the time they are freed.
    auto renewed = [X](NativeCall &c) -> TLinkExtractorEx & {
        TLinkExtractorEx &x = X(c)->extractor();
        X(c)->renew();
        return x;
    };
    method(e, ex, "procedure SetText(const value: string)", [renewed](NativeCall &c) { renewed(c).SetText(c.toStr(1)); });
    method(e, ex, "procedure Clear", [renewed](NativeCall &c) { renewed(c).Clear(); });
    // Elements handed out earlier are expired even when the extraction returns false, so a script
    // has to fetch them again through Items after each call.
    method(e, ex, "function ProcessExtract: boolean", [renewed](NativeCall &c) { c.setBool(renewed(c).ProcessExtract()); });
    prop(e, ex, "Count: LongInt", [X](NativeCall &c) { c.setInt(X(c)->count()); });
    // An element belongs to the list and is only lent, with the view's current token. It can be
    // used until the next SetText, Clear or ProcessExtract.
    prop(e, ex, "Items[Index: LongInt]: TLinkExElement",
         [X, el](NativeCall &c) { c.result() = pscript::wrapBorrowed(el, X(c)->item(c.toInt(1)), X(c)->alive); },
         [X, el](NativeCall &c) {
             // the list owns its elements: it takes a copy of the script's element, which stays the script's
             LinkExView *v = X(c);
             const int32_t i = int32_t(c.toInt(1));
             // Looking the old element up first also checks the index, so nothing has been changed
             // when a bad one raises.
             TLinkEXElement *old = v->item(i);
             const TLinkEXElement *given = pscript::argObject<TLinkEXElement>(c, 2, el);
             if (!given) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
             // The copy is made from the given element's source text and gets this extractor as
             // its owner. On an engine's view extractor() raises here, before the list is touched.
             v->extractor().SetItem(i, new TLinkEXElement(&v->extractor(), given->Source));
             // The token is not renewed by a replacement, so script variables may still refer to
             // the old element. Keeping it here leaves them valid for as long as the view exists.
             v->replaced.emplace_back(old);
         });
    prop(e, ex, "InProcess: boolean", [X](NativeCall &c) { c.setBool(X(c)->own && X(c)->own->InProcess); });
    const std::pair<const char *, bool TLinkExtractorEx::*> flags[] = {{"IgnoreComment: boolean", &TLinkExtractorEx::IgnoreComment},
                                                                       {"IgnoreScript: boolean", &TLinkExtractorEx::IgnoreScript},
                                                                       {"IgnoreStyle: boolean", &TLinkExtractorEx::IgnoreStyle}};
    // An engine's view has no such flags: reading one gives true, and writing one raises through
    // extractor(). The getter tests own first because the member pointer needs a real object.
    for (const auto &[decl, m] : flags)
        prop(e, ex, decl, [X, m = m](NativeCall &c) { c.setBool(X(c)->own ? X(c)->own.get()->*m : true); },
             [X, m = m](NativeCall &c) { X(c)->extractor().*m = c.toBool(1); });
    // Engine views hold no text of their own and answer with an empty string.
    prop(e, ex, "Source: string", [X](NativeCall &c) { c.setStr(X(c)->own ? X(c)->own->Source : QString()); });
}

void buildTagExtractor(ScriptEngine &e)
{
    ClassInfo *t = e.registerClass(QStringLiteral("TTagExtractorEx"), QStringLiteral("TObject"));
    ctor(e, t, "constructor Create", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TTagExtractorEx); });
    auto T = [](NativeCall &c) { return self<TTagExtractorEx>(c); };
    method(e, t, "procedure SetText(const value,TagName: string)", [T](NativeCall &c) { T(c)->SetText(c.toStr(1), c.toStr(2)); });
    method(e, t, "function GetParamValue(const ParamName: string): string", [T](NativeCall &c) { c.setStr(T(c)->GetParamValue(c.toStr(1))); });
    method(e, t, "function GetTag: boolean", [T](NativeCall &c) { c.setBool(T(c)->GetTag()); });
    // Both open arrays go through stringArray, so names and values keep the positions the script
    // gave them, and an entry that is no string takes part as an empty one.
    method(e, t, "function FindTag(const ParamNames,ParamValues: array of string; AsAllCompere: boolean): boolean",
           [T](NativeCall &c) { c.setBool(T(c)->FindTag(stringArray(c.arg(1)), stringArray(c.arg(2)), c.toBool(3))); });
    prop(e, t, "Source: string", [T](NativeCall &c) { c.setStr(T(c)->Source); });
    prop(e, t, "TagSource: string", [T](NativeCall &c) { c.setStr(T(c)->TagSource); });
}

void buildEngineExtractor(ScriptEngine &e, const Classes &k)
{
    ClassInfo *d = e.registerClass(QStringLiteral("TdefEngineExtractor"), QStringLiteral("TObject"));
    ctor(e, d, "constructor Create", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new ScriptEngineExtractor); });
    // every call that extracts anew drops the elements handed out before
    auto D = [](NativeCall &c) {
        // SetText comes through here as well, because it replaces the text that the present links
        // were taken from. Reading the Links property does not, or it would expire the elements a
        // script is working with.
        ScriptEngineExtractor *x = self<ScriptEngineExtractor>(c);
        x->links->renew();
        return &x->extractor;
    };
    method(e, d, "procedure SetText(const value: string)", [D](NativeCall &c) { D(c)->SetText(c.toStr(1)); });
    const std::pair<const char *, void (TdefEngineExtractor::*)()> pages[] = {
        {"procedure GetLinksFronYandexPage", &TdefEngineExtractor::GetLinksFronYandexPage},
        {"procedure GetLinksFromGooglePage", &TdefEngineExtractor::GetLinksFromGooglePage},
        {"procedure GetLinksFromRamblerPage", &TdefEngineExtractor::GetLinksFromRamblerPage},
        {"procedure GetLinksFromMailPage", &TdefEngineExtractor::GetLinksFromMailPage},
        {"procedure GetLinksFromAportPage", &TdefEngineExtractor::GetLinksFromAportPage},
        {"procedure GetLinksFromYahooPage", &TdefEngineExtractor::GetLinksFromYahooPage},
        {"procedure GetLinksFromBingPage", &TdefEngineExtractor::GetLinksFromBingPage}};
    // The member pointer is copied into each lambda, and D runs before the call, so the old
    // elements expire even if the page turns out to have no links.
    for (const auto &[decl, m] : pages) method(e, d, decl, [D, m = m](NativeCall &c) { (D(c)->*m)(); });
    ClassInfo *ex = k.linkEx;
    // Each read wraps the same shared view, so a variable filled before an extraction shows the
    // new links after it. The view stays usable, though empty, once the extractor itself is freed.
    prop(e, d, "Links: TLinkExtractorEx", [ex](NativeCall &c) { c.result() = pscript::wrapShared(ex, self<ScriptEngineExtractor>(c)->links); });
}

void buildTextTools(ScriptEngine &e)
{
    ClassInfo *sw = e.registerClass(QStringLiteral("TStopWordsClass"), QStringLiteral("TObject"));
    ctor(e, sw, "constructor Create(const sFile: string)", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TStopWordsClass(c.toStr(0))); });
    method(e, sw, "function LoadStopWords: boolean", [](NativeCall &c) { c.setBool(self<TStopWordsClass>(c)->LoadStopWords()); });
    method(e, sw, "function CheckStopWord(const s: string): boolean", [](NativeCall &c) { c.setBool(self<TStopWordsClass>(c)->CheckStopWord(c.toStr(1))); });

    ClassInfo *word = e.registerClass(QStringLiteral("TWordItem"), QStringLiteral("TObject"));
    // a script TContentWordItem is a TWordItem too: both are made as content items
    ctor(e, word, "constructor Create", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TContentWordItem); });
    // Reading a TWordItem as a TContentWordItem is valid only because both constructors create the
    // larger type. A constructor that made a plain word item would have to change these accessors
    // too.
    prop(e, word, "WordName: string", [](NativeCall &c) { c.setStr(self<TContentWordItem>(c)->Word); },
         [](NativeCall &c) { self<TContentWordItem>(c)->Word = c.toStr(1); });
    prop(e, word, "WordIndex: LongInt", [](NativeCall &c) { c.setInt(self<TContentWordItem>(c)->Index); },
         [](NativeCall &c) { self<TContentWordItem>(c)->Index = int32_t(c.toInt(1)); });
    // Naming TWordItem as the base gives this class WordName and WordIndex, so only the extra
    // fields are registered below.
    ClassInfo *content = e.registerClass(QStringLiteral("TContentWordItem"), QStringLiteral("TWordItem"));
    ctor(e, content, "constructor Create", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TContentWordItem); });
    prop(e, content, "Inputs: LongInt", [](NativeCall &c) { c.setInt(self<TContentWordItem>(c)->Inputs); },
         [](NativeCall &c) { self<TContentWordItem>(c)->Inputs = int32_t(c.toInt(1)); });
    prop(e, content, "FReg: Extended", [](NativeCall &c) { c.setFloat(self<TContentWordItem>(c)->FReg); },
         [](NativeCall &c) { self<TContentWordItem>(c)->FReg = c.toFloat(1); });
    prop(e, content, "IsRediclire: boolean", [](NativeCall &c) { c.setBool(self<TContentWordItem>(c)->IsRediclire); },
         [](NativeCall &c) { self<TContentWordItem>(c)->IsRediclire = c.toBool(1); });
}

void buildHttpFunctions(ScriptEngine &e, const Classes &k)
{
    using namespace syna;
    // Covers the many routines that take one string and return one. The lambda captures e by
    // reference, which is fine because s1 is used only during this build, while the registered
    // native keeps just the function pointer.
    auto s1 = [&e](const char *decl, QString (*f)(const QString &)) { fn(e, decl, [f](NativeCall &c) { c.setStr(f(c.toStr(0))); }); };
    s1("function DecodeURL(const Value: AnsiString): AnsiString;", &DecodeURL);
    s1("function EncodeURLElement(const Value: AnsiString): AnsiString;", &EncodeURLElement);
    s1("function EncodeURL(const Value: AnsiString): AnsiString;", &EncodeURL);
    s1("function DecodeBase64(const Value: AnsiString): AnsiString;", &DecodeBase64);
    s1("function EncodeBase64(const Value: AnsiString): AnsiString;", &EncodeBase64);
    s1("function DecodeBase64mod(const Value: AnsiString): AnsiString;", &DecodeBase64mod);
    s1("function EncodeBase64mod(const Value: AnsiString): AnsiString;", &EncodeBase64mod);
    fn(e, "function Crc32(const Value: AnsiString): Integer;", [](NativeCall &c) { c.setInt(Crc32(c.toStr(0))); });
    fn(e, "function Crc16(const Value: AnsiString): Word;", [](NativeCall &c) { c.setInt(Crc16(c.toStr(0))); });
    // Upper case is also the form in which AddNewCashSection makes its keys, so a script can work
    // out a section's key from its identifier with this function.
    fn(e, "function MD5(const Value: string): string;", [](NativeCall &c) { c.setStr(::MD5(c.toStr(0)).toUpper()); });
    fn(e, "function Md5File(const FileName: string): string;", [](NativeCall &c) {
        MD5Digest d;
        try {
            MD5File(pscript::RunFilePath(c.toStr(0)), d);
        } catch (const std::exception &x) {
            // A C++ exception from reading the file is turned into the script's EFOpenError with
            // the original message, so a missing file can be told apart from a digest and never
            // yields one.
            c.raise(QString::fromUtf8(x.what()), QStringLiteral("EFOpenError"));
        }
        c.setStr(MD5DigestToStr(d).toUpper());
    });
    fn(e, "function MD5Stream(const Stream: TStream): string;", [](NativeCall &c) {
        ::TStream *s = pscript::ScriptStream(c.arg(0));
        // The check has to come first, because the digest routine takes the stream by reference.
        if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        MD5Digest d;
        ::MD5Stream(*s, d);
        c.setStr(MD5DigestToStr(d).toUpper());
    });
    fn(e, "function HMAC_MD5(Text, Key: AnsiString): AnsiString;", [](NativeCall &c) { c.setStr(HMAC_MD5(c.toStr(0), c.toStr(1))); });
    s1("function SHA1(const Value: AnsiString): AnsiString;", &SHA1);
    fn(e, "function HMAC_SHA1(Text, Key: AnsiString): AnsiString;", [](NativeCall &c) { c.setStr(HMAC_SHA1(c.toStr(0), c.toStr(1))); });
    s1("function MD4(const Value: AnsiString): AnsiString;", &MD4);
    fn(e, "function GetParameter(const Value, Parameter: string): string;", [](NativeCall &c) { c.setStr(GetParameter(c.toStr(0), c.toStr(1))); });
    s1("function GetEmailAddr(const Value: string): string;", &GetEmailAddr);
    s1("function GetEmailDesc(Value: string): string;", &GetEmailDesc);
    fn(e, "function ParseURL(URL: string; var Prot, User, Pass, Host, Port, Path, Para: string): string;", [](NativeCall &c) {
        UrlParts p;
        c.setStr(ParseURL(c.toStr(0), p));
        int n = 1;
        // The parts are written to arguments 1 to 7, so this list must follow the declaration:
        // Prot is 1 and Para is 7. All seven are assigned, so a part that stayed empty also clears
        // the script's old value.
        for (const QString *part : {&p.prot, &p.user, &p.pass, &p.host, &p.port, &p.path, &p.para}) c.arg(n++).setStr(*part);
    });
    fn(e, "function GetEcranedURL(const URL: string): string;", [](NativeCall &c) { c.setStr(qx::GetEcranedURL(c.toStr(0))); });
    ClassInfo *icon = k.icon;
    fn(e, "function LoadPictureFromURL(const URL: string; var Pic: TIcon): boolean;", [icon](NativeCall &c) {
        QByteArray bytes;
        const bool ok = ::LoadPictureFromURL(c.toStr(0), bytes);
        Value v = ok ? iconValue(icon, bytes) : Value();
        // One test covers two failures, a download that did not work and bytes that are no
        // picture, since both leave v empty.
        if (!pscript::classOf(v)) {
            c.setBool(false);
            return;
        }
        // The variable is given a new icon object, and the icon it referred to before is not drawn
        // into. On failure it is left as it was.
        c.arg(1) = v;
        c.setBool(true);
    });
    fn(e, "function strip_tags(const source: string; const fromBody: boolean): string;",
       [](NativeCall &c) { c.setStr(strip_tagsZ(c.toStr(0), c.toBool(1))); });
}

void buildHttp(ScriptEngine &e)
{
    // The types come first because later declarations name them, such as TStartEvent in the
    // client's events and TCYData in the fetcher's results.
    buildHttpTypes(e);
    // Starts with null handles that are filled step by step. A builder may use only those set
    // before its call, so the order of the lines below is part of the design.
    Classes k{};
    // These three classes belong to units that HTTP uses. Without them in the uses list KnownClass
    // would throw here.
    k.strings = KnownClass(e, "TStrings");
    k.stringList = KnownClass(e, "TStringList");
    k.icon = KnownClass(e, "TIcon");
    k.links = e.registerClass(QStringLiteral("TLinkExtractor"), QStringLiteral("TObject"));
    buildLinkExtractor(e, k);
    // The link extractor is registered before this class because the client has a property of that
    // type. The parameter fetcher comes after it because its HttpData refers to the client.
    k.http = e.registerClass(QStringLiteral("THttpClass"), QStringLiteral("TObject"));
    buildHttpClass(e, k);
    buildValParameter(e, k);
    // the extractor is named before its element so that each can refer to the other
    k.linkEx = e.registerClass(QStringLiteral("TLinkExtractorEx"), QStringLiteral("TObject"));
    k.linkExElement = e.registerClass(QStringLiteral("TLinkExElement"), QStringLiteral("TObject"));
    buildLinkExtractorEx(e, k);
    buildTagExtractor(e);
    // Needs the TLinkExtractorEx handle for its Links property, so it cannot move above that
    // registration.
    buildEngineExtractor(e, k);
    buildTextTools(e);
    buildHttpFunctions(e, k);
}

// ---- REGEXT ----------------------------------------------------------------------------------------

void buildRegExt(ScriptEngine &e)
{
    // Declared by name so that the var parameter of preg_match_all and the script's own variable
    // can share one array type.
    type(e, "TMatchList", "array of string");
    ClassInfo *re = e.registerClass(QStringLiteral("TRegExtClass"), QStringLiteral("TObject"));
    ctor(e, re, "constructor Create", [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TRegExtClass); });
    method(e, re, "procedure Free", [](NativeCall &c) { ScriptEngine::freeObject(c.arg(0)); });
    auto R = [](NativeCall &c) { return self<TRegExtClass>(c); };
    method(e, re, "function Replace(const input, replaced, exp: string): string",
           [R](NativeCall &c) { c.setStr(R(c)->Replace(c.toStr(1), c.toStr(2), c.toStr(3))); });
    method(e, re, "function preg_match(const ext, sourcestr: string; var match: string): boolean", [R](NativeCall &c) {
        QString m;
        const bool ok = R(c)->preg_match(c.toStr(1), c.toStr(2), m);
        // Stored whether or not there was a match, so the script's variable takes whatever
        // preg_match left in m and does not keep its earlier text.
        c.arg(3).setStr(m);
        c.setBool(ok);
    });
    method(e, re, "function preg_match_all(const ext, sourcestr: string; var match: TMatchList; const count: integer): boolean",
           [R](NativeCall &c) {
               TMatchList m;
               const bool ok = R(c)->preg_match_all(c.toStr(1), c.toStr(2), m, int32_t(c.toInt(4)));
               // The script's variable receives a newly made array, so its former length plays no
               // part. The limit is read from argument 4 because match itself takes position 3.
               c.arg(3) = stringArrayValue(m);
               c.setBool(ok);
           });
    method(e, re, "procedure Split(const ext,source: string; List: TStrings)", [R](NativeCall &c) {
        pscript::ScriptStrings *s = pscript::ScriptStringsOf(c.arg(3));
        // A nil list is refused before the expression is run, as the result would have nowhere to
        // go.
        if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        QStringList pieces;
        R(c)->Split(c.toStr(1), c.toStr(2), pieces);
        // The list is emptied only after the split has finished, so if Split throws, the script
        // still has its old lines. The new pieces replace the content and are not appended to it.
        s->clear();
        int at = 0;
        for (const QString &p : pieces) (void)s->add(p, Value(), at);
    });
}

} // namespace

namespace hostunits {

const pscript::PreparedUnit &GraphicsUnit()
{
    // CLASSES is listed next to SYSTEM, so both are prepared before buildGraphics runs and can be
    // referred to by its declarations.
    static const pscript::PreparedUnit u = Prepare("Graphics", &buildGraphics, {SystemUnit(), ClassesUnit()});
    return u;
}
const pscript::PreparedUnit &HttpUnit()
{
    // GRAPHICS has to be in this list because the icon routines look up TIcon while the unit is
    // built. Asking for HTTP first therefore prepares the other three as well.
    static const pscript::PreparedUnit u = Prepare("HTTP", &buildHttp, {SystemUnit(), ClassesUnit(), GraphicsUnit()});
    return u;
}
const pscript::PreparedUnit &RegExtUnit()
{
    // CLASSES supplies the TStrings type that Split takes as its target.
    static const pscript::PreparedUnit u = Prepare("REGEXT", &buildRegExt, {SystemUnit(), ClassesUnit()});
    return u;
}

} // namespace hostunits

// Binding is the only work done per engine. The prepared unit stays shared, so nothing that
// belongs to one run may be stored in it.
void RegisterGraphicsHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, GraphicsUnit()); }
void RegisterHttpHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, HttpUnit()); }
void RegisterRegExtHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, RegExtUnit()); }

} // namespace qx
