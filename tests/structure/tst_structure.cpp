// The tree holds what ARCHITECTURE.md, the build files and .editorconfig claim: no folder
// includes a layer above its own in the chain, every target names exactly the libraries it
// includes (PUBLIC where its headers include them, PRIVATE where only its sources do), the
// set-up tool and the database fixtures link no widgets, and every text file is UTF-8 with LF
// line ends, a final newline, no trailing blanks and no tabs.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Library
{
    QString name;
    QString folder;   // below src/, e.g. "runtime/dw"; "../install/setup" outside it
    QStringList files;   // absolute paths of its sources and headers
    QSet<QString> publicDeps;
    QSet<QString> privateDeps;
    bool executable = false;
    int rank = -1;   // place in the chain, lowest first; -1 outside it
};

QString sourceDir()
{
    return qEnvironmentVariable("QURDEX_SOURCE_DIR");
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Removes "# …" comments of a CMake file, which may name libraries in passing.
QString withoutComments(const QString &cmake)
{
    static const QRegularExpression comment(u"#[^\n]*"_s);
    return QString(cmake).remove(comment);
}

// The words of a call's arguments, grouped by the keyword that opens them ("" before the first).
QHash<QString, QStringList> sections(const QString &arguments, const QStringList &keywords)
{
    QHash<QString, QStringList> out;
    QString current;
    for (const QString &word : arguments.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
        if (keywords.contains(word))
            current = word;
        else
            out[current].append(word);
    }
    return out;
}

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

QStringList sourceFiles(const QString &dir, const QStringList &names)
{
    QStringList files;
    for (const QString &name : names)
        if (name.endsWith(u".h"_s) || name.endsWith(u".cpp"_s))
            files.append(QDir(dir).filePath(name));
    return files;
}

// The targets the build declares: each qurdex_library() of src/, each qurdex_test() of tests/,
// and the plain add_library() and add_executable() targets with their target_link_libraries().
QList<Library> declaredTargets()
{
    QList<Library> targets;
    const QDir src(sourceDir() + u"/src"_s);
    static const QRegularExpression library(u"qurdex_library\\(\\s*(\\w+)([^)]*)\\)"_s);
    static const QRegularExpression plain(u"add_(library|executable)\\(\\s*([\\w-]+)([^)]*)\\)"_s);
    static const QRegularExpression links(u"target_link_libraries\\(\\s*([\\w-]+)([^)]*)\\)"_s);
    static const QRegularExpression test(u"qurdex_test\\(\\s*(\\w+)([^)]*)\\)"_s);
    QStringList lists{sourceDir() + u"/install/CMakeLists.txt"_s};
    for (const QString &top : {u"/src"_s, u"/tests"_s}) {
        QDirIterator it(sourceDir() + top, {u"CMakeLists.txt"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            lists.append(it.next());
    }
    for (const QString &path : lists) {
        const QString dir = QFileInfo(path).absolutePath();
        const QString text = withoutComments(readAll(path));
        for (const auto &m : library.globalMatch(text)) {
            const auto parts = sections(m.captured(2), {u"SOURCES"_s, u"RESOURCES"_s, u"PUBLIC"_s,
                                                        u"PRIVATE"_s, u"RESOURCE_PREFIX"_s});
            targets.append({m.captured(1), src.relativeFilePath(dir),
                            sourceFiles(dir, parts[u"SOURCES"_s]), toSet(parts[u"PUBLIC"_s]),
                            toSet(parts[u"PRIVATE"_s])});
        }
        for (const auto &m : test.globalMatch(text)) {
            const auto parts = sections(m.captured(2), {u"DB"_s, u"SOURCES"_s, u"LIBS"_s});
            Library target{m.captured(1), src.relativeFilePath(dir),
                           sourceFiles(dir, parts[u"SOURCES"_s]), {},
                           toSet(parts[u"LIBS"_s]) + QSet<QString>{u"Qt6::Test"_s}};
            target.executable = true;
            targets.append(target);
        }
        for (const auto &m : plain.globalMatch(text)) {
            Library target{m.captured(2), src.relativeFilePath(dir),
                           sourceFiles(dir, m.captured(3).split(QRegularExpression(u"\\s+"_s))), {}, {}};
            target.executable = m.captured(1) == u"executable"_s;
            for (const auto &l : links.globalMatch(text)) {
                if (l.captured(1) != target.name)
                    continue;
                const auto parts = sections(l.captured(2), {u"PUBLIC"_s, u"PRIVATE"_s, u"INTERFACE"_s});
                target.publicDeps += toSet(parts[u"PUBLIC"_s]) + toSet(parts[u"INTERFACE"_s]);
                target.privateDeps += toSet(parts[u"PRIVATE"_s]);
            }
            targets.append(target);
        }
    }
    return targets;
}

// The chain of ARCHITECTURE.md, lowest first: "runtime (io, sql, dw, ui)  <-  printing  <- …"
// gives runtime/io, runtime/sql, runtime/dw, runtime/ui, printing, …
QStringList chain()
{
    const QString text = readAll(sourceDir() + u"/ARCHITECTURE.md"_s);
    static const QRegularExpression line(u"^runtime \\(([^)]*)\\)\\s*<-(.*)$"_s,
                                         QRegularExpression::MultilineOption);
    const auto m = line.match(text);
    if (!m.hasMatch())
        return {};
    QStringList folders;
    for (const QString &part : m.captured(1).split(u',', Qt::SkipEmptyParts))
        folders.append(u"runtime/"_s + part.trimmed());
    for (const QString &part : m.captured(2).split(u"<-"_s, Qt::SkipEmptyParts))
        folders.append(part.trimmed());
    return folders;
}

// The library that holds an included file: looked for beside the including file, then in the
// folders the build puts on the include path, as the compiler looks for it.
const Library *owner(const QString &includer, const QString &include, const QList<Library> &all)
{
    const QStringList candidates{QFileInfo(includer).dir().filePath(include),
                                 sourceDir() + u"/src/"_s + include,
                                 sourceDir() + u"/tests/support/"_s + include,
                                 sourceDir() + u"/install/setup/"_s + include};
    for (const QString &candidate : candidates) {
        const QString path = QFileInfo(candidate).absoluteFilePath();
        for (const Library &lib : all)
            if (!lib.executable && lib.files.contains(path))
                return &lib;
    }
    return nullptr;
}

// The Qt module that provides an included header (<QWidget>, <QtSql/QSqlQuery>), as
// "Qt6::Widgets"; empty for a header of no Qt module.
QString qtModule(const QString &include)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(include);
    if (it != cache.constEnd())
        return *it;
    QString module;
    const QDir headers(QLibraryInfo::path(QLibraryInfo::HeadersPath));
    const QString slash = include.section(u'/', 0, 0);
    if (include.contains(u'/') && slash.startsWith(u"Qt"_s) && headers.exists(slash)) {
        module = slash;
    } else if (include.startsWith(u'Q')) {
        for (const QString &dir : headers.entryList({u"Qt*"_s}, QDir::Dirs))
            if (QFileInfo::exists(headers.filePath(dir + u'/' + include))) {
                module = dir;
                break;
            }
    }
    if (!module.isEmpty())
        module = u"Qt6::"_s + module.mid(2);
    cache.insert(include, module);
    return module;
}

// What a Qt module brings with it: a user of Qt6::Widgets reaches Qt6::Gui and Qt6::Core.
QSet<QString> qtClosure(QSet<QString> modules)
{
    static const QHash<QString, QStringList> needs{
        {u"Qt6::Gui"_s, {u"Qt6::Core"_s}},
        {u"Qt6::Widgets"_s, {u"Qt6::Gui"_s}},
        {u"Qt6::PrintSupport"_s, {u"Qt6::Widgets"_s}},
        {u"Qt6::Sql"_s, {u"Qt6::Core"_s}},
        {u"Qt6::Multimedia"_s, {u"Qt6::Gui"_s, u"Qt6::Network"_s}},
        {u"Qt6::Test"_s, {u"Qt6::Core"_s}},
    };
    QList<QString> work(modules.begin(), modules.end());
    while (!work.isEmpty()) {
        for (const QString &next : needs.value(work.takeLast()))
            if (!modules.contains(next)) {
                modules.insert(next);
                work.append(next);
            }
    }
    return modules;
}

QStringList angleIncludes(const QString &path)
{
    static const QRegularExpression include(u"^\\s*#\\s*include\\s+<([^>]+)>"_s,
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (const auto &m : include.globalMatch(readAll(path)))
        out.append(m.captured(1));
    return out;
}

QStringList includes(const QString &path)
{
    static const QRegularExpression include(u"^\\s*#\\s*include\\s+\"([^\"]+)\""_s,
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (const auto &m : include.globalMatch(readAll(path)))
        out.append(m.captured(1));
    return out;
}

} // namespace

class TestStructure : public QObject
{
    Q_OBJECT

private slots:
    void chainMatchesTheBuild();
    void includesMatchDeclaredDependencies();
    void headlessTargetsLinkNoWidgets();
    void textFilesFollowTheEditorConfig();
};

// Every library of src/ has its place in the documented chain, and the chain names no folder
// the build does not have.
void TestStructure::chainMatchesTheBuild()
{
    const QStringList folders = chain();
    QVERIFY2(folders.size() > 4, "ARCHITECTURE.md states no chain of layers");
    QStringList problems;
    const QList<Library> libraries = declaredTargets();
    for (const Library &lib : libraries) {
        if (!lib.executable && !lib.folder.startsWith(u"../"_s) && !folders.contains(lib.folder))
            problems.append(u"%1 (src/%2) is not in the chain"_s.arg(lib.name, lib.folder));
    }
    for (const QString &folder : folders) {
        if (std::none_of(libraries.begin(), libraries.end(),
                                               [&](const Library &l) { return l.folder == folder; }))
            problems.append(u"the chain names %1, which has no library"_s.arg(folder));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestStructure::includesMatchDeclaredDependencies()
{
    QList<Library> libraries = declaredTargets();
    QVERIFY(!libraries.isEmpty());
    const QStringList folders = chain();
    for (Library &lib : libraries)
        lib.rank = folders.indexOf(lib.folder);
    QHash<QString, const Library *> byName;
    for (const Library &lib : libraries)
        if (!lib.executable)
            byName.insert(lib.name, &lib);
    // The Qt modules a library hands on to its users: those it names PUBLIC, and those its
    // PUBLIC libraries hand on.
    std::function<QSet<QString>(const Library &)> publicQt = [&](const Library &lib) {
        QSet<QString> modules;
        for (const QString &d : lib.publicDeps)
            modules += byName.contains(d) ? publicQt(*byName[d]) : QSet<QString>{d};
        return modules;
    };

    QStringList problems;
    const QDir src(sourceDir() + u"/src"_s);
    for (const Library &lib : libraries) {
        QSet<QString> fromHeaders, fromSources, qtFromHeaders, qtFromSources;
        for (const QString &file : lib.files) {
            const bool header = file.endsWith(u".h"_s);
            for (const QString &include : angleIncludes(file)) {
                const QString module = qtModule(include);
                if (!module.isEmpty())
                    (header ? qtFromHeaders : qtFromSources).insert(module);
            }
            for (const QString &include : includes(file)) {
                const Library *dep = owner(file, include, libraries);
                if (!dep || dep->name == lib.name)
                    continue;
                if (lib.rank >= 0 && dep->rank > lib.rank)
                    problems.append(u"%1 includes %2 of a higher layer"_s
                                        .arg(src.relativeFilePath(file), include));
                (header ? fromHeaders : fromSources).insert(dep->name);
            }
        }
        const auto declared = [&](const QSet<QString> &deps) {
            QSet<QString> own;
            for (const QString &d : deps)
                if (byName.contains(d))
                    own.insert(d);
            return own;
        };
        const QSet<QString> publicDeps = declared(lib.publicDeps);
        const QSet<QString> privateDeps = declared(lib.privateDeps);
        for (const QString &d : fromHeaders)
            if (!publicDeps.contains(d))
                problems.append(u"%1: its headers include %2, which is not PUBLIC"_s.arg(lib.name, d));
        for (const QString &d : fromSources - fromHeaders)
            if (!publicDeps.contains(d) && !privateDeps.contains(d))
                problems.append(u"%1: its sources include %2, which it does not name"_s.arg(lib.name, d));
        for (const QString &d : publicDeps)
            if (!fromHeaders.contains(d))
                problems.append(u"%1: %2 is PUBLIC, but no header includes it"_s.arg(lib.name, d));
        for (const QString &d : privateDeps) {
            if (publicDeps.contains(d))
                problems.append(u"%1: %2 is PUBLIC and PRIVATE"_s.arg(lib.name, d));
            else if (!fromSources.contains(d))
                problems.append(u"%1: %2 is PRIVATE, but no source includes it"_s.arg(lib.name, d));
        }

        // Qt's modules carry their own dependencies (Widgets brings Gui and Core), so a Qt
        // header needs only a dependency that brings its module; a named module must be used.
        const QSet<QString> reachedPublicly = qtClosure(publicQt(lib));
        QSet<QString> reached = publicQt(lib);
        for (const QString &d : lib.privateDeps)
            reached += byName.contains(d) ? publicQt(*byName[d]) : QSet<QString>{d};
        reached = qtClosure(reached);
        for (const QString &m : qtFromHeaders)
            if (!reachedPublicly.contains(m))
                problems.append(u"%1: its headers include %2, which no PUBLIC dependency brings"_s.arg(lib.name, m));
        for (const QString &m : qtFromSources - qtFromHeaders)
            if (!reached.contains(m))
                problems.append(u"%1: its sources include %2, which no dependency brings"_s.arg(lib.name, m));
        for (const QString &d : lib.publicDeps)
            if (d.startsWith(u"Qt6::"_s) && !qtFromHeaders.contains(d))
                problems.append(u"%1: %2 is PUBLIC, but no header includes it"_s.arg(lib.name, d));
        for (const QString &d : lib.privateDeps)
            if (d.startsWith(u"Qt6::"_s) && !qtFromSources.contains(d))
                problems.append(u"%1: %2 is PRIVATE, but no source includes it"_s.arg(lib.name, d));
    }
    problems.sort();
    for (const QString &problem : std::as_const(problems))
        qWarning().noquote() << problem;
    QVERIFY2(problems.isEmpty(), "the build's dependencies do not match the includes (listed above)");
}

// The set-up tool and the database fixtures run where there may be no display: nothing they
// link, PRIVATE or PUBLIC, all the way down, brings Qt Widgets.
void TestStructure::headlessTargetsLinkNoWidgets()
{
    const QList<Library> targets = declaredTargets();
    QHash<QString, const Library *> byName;
    for (const Library &target : targets)
        byName.insert(target.name, &target);
    QStringList problems;
    for (const QString &name : {u"qurdex-setup"_s, u"database_setup"_s, u"test_database"_s}) {
        if (!byName.contains(name)) {
            problems.append(u"the build declares no target %1"_s.arg(name));
            continue;
        }
        // A static library hands on everything it links; the path says which one brought it.
        QHash<QString, QString> reachedThrough{{name, name}};
        QStringList work{name};
        QSet<QString> modules;
        while (!work.isEmpty()) {
            const QString current = work.takeLast();
            const Library *lib = byName.value(current);
            if (!lib) {
                modules.insert(current);
                continue;
            }
            for (const QString &dep : lib->publicDeps + lib->privateDeps)
                if (!reachedThrough.contains(dep)) {
                    reachedThrough.insert(dep, reachedThrough[current] + u" -> "_s + dep);
                    work.append(dep);
                }
        }
        for (const QString &module : std::as_const(modules))
            if (qtClosure({module}).contains(u"Qt6::Widgets"_s))
                problems.append(u"links widgets: "_s + reachedThrough[module]
                                + (module == u"Qt6::Widgets"_s ? QString() : u" -> Qt6::Widgets"_s));
    }
    problems.sort();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestStructure::textFilesFollowTheEditorConfig()
{
    static const QStringList folders{u"src"_s, u"tests"_s, u"install"_s, u"scripts"_s,
                                     u"bench"_s, u"cmake"_s, u".ci"_s};
    static const QRegularExpression trailing(u"[ \\t]$"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression tab(u"^ *\\t"_s, QRegularExpression::MultilineOption);
    QStringList files{u"CMakeLists.txt"_s, u"README.md"_s, u"ARCHITECTURE.md"_s};
    for (const QString &folder : folders) {
        QDirIterator it(sourceDir() + u'/' + folder, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(sourceDir()).relativeFilePath(it.next()));
    }
    QStringList problems;
    for (const QString &name : std::as_const(files)) {
        QFile file(QDir(sourceDir()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains('\0'))
            continue;   // pictures and sounds
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            problems.append(name + u": not UTF-8"_s);
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            problems.append(name + u": no newline at the end"_s);
        if (bytes.contains('\r'))
            problems.append(name + u": CR line ends"_s);
        if (!name.endsWith(u".md"_s) && text.contains(trailing))
            problems.append(name + u": blanks at a line's end"_s);
        if (text.contains(tab))
            problems.append(name + u": a tab in the indentation"_s);
    }
    for (const QString &problem : std::as_const(problems))
        qWarning().noquote() << problem;
    QVERIFY2(problems.isEmpty(), "text files that do not follow .editorconfig (listed above)");
}

QTEST_GUILESS_MAIN(TestStructure)
#include "tst_structure.moc"
