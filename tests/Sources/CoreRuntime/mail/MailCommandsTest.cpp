// The mail commands through method lines, against real servers started and
// ended by the tests: aiosmtpd receives a mail with a text body, an HTML
// alternative, an inline picture and a PDF, which Python's email module
// reads back; a scripted sink gives 4xx/5xx and broken replies, STARTTLS
// with a certificate made by openssl req, and the three login modes. MIME
// is built and parsed back, and broken MIME parses as far as it goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/network/support/NetTestSupport.h"
#include "../../../support/TestDaemon.h"
#include "InterpreterHarness.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

// Writes a text as a literal of the method language, with a backslash before quotes and
// backslashes: a"b becomes "a\"b". Line ends are passed through unchanged, which is enough for the
// file paths it is used on.
std::string Q(const std::string& inText)
{
    std::string out = "\"";
    for (char c : inText) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

std::string SinkScript() { return std::string(OVAK_SOURCE_DIR) + "/tests/support/smtp_sink.py"; }

// The scripted sink on a port of its own; its log and saved mails in a folder.
struct Sink {
    // Declared before the daemon and so destroyed after it: the sink is gone before the folder
    // with its log and mails.
    nettest::TempFolder fFolder;
    std::unique_ptr<testdaemon::Daemon> fDaemon;
    int fPort = 0;

    // No failure is reported from here. A sink that did not come up leaves fPort at 0, so a test
    // has to check the port before it sends anything.
    explicit Sink(const std::string& inScriptJSON = "{}", bool inTLS = false, bool inAuth = false)
    {
        // The script maps an SMTP step to the reply the sink gives in its place, such as RCPT to
        // "550 5.1.1 no such user". An empty object changes none of the replies.
        const fs::path script = fFolder.Write("script.json", inScriptJSON);
        std::vector<std::string> args = {"/usr/bin/python3",
                                         SinkScript(),
                                         "--log",
                                         (fFolder.fPath / "log.txt").string(),
                                         "--out",
                                         (fFolder.fPath / "out").string(),
                                         "--script",
                                         script.string()};
        // If the certificate cannot be made, the sink still starts, but without the TLS arguments.
        // A test that needs TLS therefore checks that Cert() exists.
        if (inTLS && nettest::MakeTestCertificate(fFolder.fPath)) {
            args.insert(args.end(), {"--cert", (fFolder.fPath / "cert.pem").string(), "--key",
                                     (fFolder.fPath / "key.pem").string()});
        }
        if (inAuth)
            args.insert(args.end(), {"--user", "mailer", "--password", "s3cret!"});
        fDaemon = std::make_unique<testdaemon::Daemon>(args);
        // The sink chooses its own port and prints it on its first line: "PORT 2525" gives 2525,
        // read from behind the five characters of "PORT ". With any other line the port stays 0.
        const std::string line = fDaemon->ReadLine();
        if (line.rfind("PORT ", 0) == 0)
            fPort = std::atoi(line.c_str() + 5);
    }
    // Reads the file anew on each call. The log covers the sink's whole life, so counts taken from
    // it add up over all sends of a test.
    std::string Log() const { return nettest::ReadFile(fFolder.fPath / "log.txt"); }
    // Mails are numbered from 1 in the order of their arrival, across connections.
    std::string Mail(int inNumber) const
    {
        return nettest::ReadFile(fFolder.fPath / "out" / ("msg-" + std::to_string(inNumber) + ".eml"));
    }
    fs::path Cert() const { return fFolder.fPath / "cert.pem"; }
};

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& inText, const std::string& inWhat)
{
    size_t n = 0;
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        ++n;
    return n;
}

// A transporter to 127.0.0.1 at the port with extra settings lines.
std::string Transporter(int inPort, const std::string& inExtra = "")
{
    // The extra lines come after the defaults and before the transporter is made, so they can
    // override a setting, for example acceptUnsecureConnection. Each of them has to bring its own
    // line end. The result is left in vT, which later runs of the same harness can still use.
    return "$s:=Object new\n$s.host:=\"127.0.0.1\"\n$s.port:=" + std::to_string(inPort) +
           "\n$s.acceptUnsecureConnection:=True\n" + inExtra + "vT:=New smtp transporter($s)\n";
}

// Leaves the mail in $m, a local variable of one run, so this text must be joined into the same
// run as the send that uses it.
const std::string kSimpleMail = "$m:=Object new\n$m.from:=\"Ann <ann@example.com>\"\n$m.to:=\"bob@example.com\"\n"
                                "$m.subject:=\"Hello\"\n$m.textBody:=\"One line.\"\n";

TEST(MailCommands, TransporterSettingsReadBackAndStayReadOnly)
{
    Harness h;
    // A port of 0 stands for none given and becomes 587, while the second transporter keeps its
    // explicit 25. Timeouts and keepAlive are not set, so the values read back are the defaults.
    ASSERT_EQ(h.Run("$s:=Object new\n$s.host:=\"mail.example.com\"\n$s.port:=0\n$s.password:=\"12345678\"\n"
                    "$s.user:=\"ann\"\nvT:=New smtp transporter($s)\nvOK:=(OK=1)\nvPort:=vT.port\nvPass:=vT.password\n"
                    "vConnect:=vT.connectionTimeOut\nvSend:=vT.sendTimeOut\nvKeep:=vT.keepAlive\n"
                    "vJSON:=Json stringify(vT)\n"
                    "$s.port:=25\nvT2:=New smtp transporter($s)\nvPort2:=vT2.port"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Real("vPort"), 587);
    EXPECT_EQ(h.Real("vPort2"), 25);
    EXPECT_EQ(h.Text("vPass"), "********");
    EXPECT_EQ(h.Real("vConnect"), 30);
    EXPECT_EQ(h.Real("vSend"), 100);
    EXPECT_TRUE(h.Bool("vKeep"));
    // The inner quotes belong to the result: the transporter is written as a JSON string and not
    // as an object with its settings.
    EXPECT_EQ(h.Text("vJSON"), "\"[object SMTP Transporter]\"");
    // vT is still there from the run before. Writing to one of its properties is an error, as is
    // making a transporter from a text instead of an object.
    EXPECT_EQ(h.Run("vT.port:=26"), -10702);
    EXPECT_NE(h.Run("vT:=New smtp transporter(\"host\")"), 0);
}

TEST(MailCommands, AlternativeInlinePictureAndPDFArriveAtAiosmtpd)
{
    nettest::TempFolder folder;
    const int port = nettest::PickFreePort();
    const fs::path maildir = folder.fPath / "maildir";
    // With -n aiosmtpd does not try to switch to another user, which would need root. Its Mailbox
    // handler stores each mail as a file in the maildir.
    testdaemon::Daemon server({"/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port),
                               "-c", "aiosmtpd.handlers.Mailbox", maildir.string()});
    ASSERT_TRUE(testdaemon::WaitForPort(port)) << "aiosmtpd did not start";
    // The length is given explicitly: 8 bytes of PNG signature and 14 of text make 22. The
    // signature holds a CR LF, a lone LF and a byte above 127, so any change to the content on its
    // way would show in the comparison.
    const std::string png("\x89PNG\r\n\x1a\n-picture-bytes", 22);
    const fs::path picture = folder.Write("logo.png", png);
    const fs::path pdf = folder.Write("report.pdf", "%PDF-1.4\n% not really\n");
    Harness h;
    // The third argument of the picture is its content ID, and the HTML refers to it as cid:logo1.
    // That puts the picture next to the HTML as an inline part. The PDF has no ID and becomes an
    // ordinary attachment.
    ASSERT_EQ(h.Run(Transporter(port) +
                    "$m:=Object new\n$m.from:=\"Ann <ann@example.com>\"\n$m.to:=\"Bob <bob@example.com>\"\n"
                    "$m.subject:=\"Quarterly report\"\n$m.textBody:=\"See the report.\"\n"
                    "$m.htmlBody:=\"<p>See the report <img src='cid:logo1'></p>\"\n"
                    "$m.attachments:=New json array(New mail attachment(" +
                    Q(picture.string()) +
                    ";\"\";\"logo1\");"
                    "New mail attachment(" +
                    Q(pdf.string()) +
                    "))\n"
                    "vR:=vT.send($m)\nvOK:=vR.success\nvStatus:=vR.status\nvText:=vR.statusText"),
              0);
    EXPECT_TRUE(h.Bool("vOK")) << h.Text("vText");
    EXPECT_EQ(h.Real("vStatus"), 250);
    // The mail has been accepted with 250, so it is already stored; stopping first means that
    // nothing writes to the maildir while it is read.
    server.Stop();
    // Python's email module reads what arrived.
    const fs::path reader = folder.Write(
        "read.py", "import email, email.policy, glob, sys\n"
                   "files = glob.glob(sys.argv[1] + '/new/*')\n"
                   "msg = email.message_from_binary_file(open(files[0], 'rb'), policy=email.policy.default)\n"
                   "print(len(files), msg['subject'], msg['from'], msg['to'])\n"
                   "for part in msg.walk():\n"
                   "    print(part.get_content_type(), part.get_content_disposition(),\n"
                   "          part['Content-ID'], part.get_filename())\n"
                   "    if part.get_content_type() == 'text/plain':\n"
                   "        print('TEXT', part.get_content().strip())\n"
                   "    if part.get_content_type() == 'image/png':\n"
                   "        print('PNG', part.get_content() == open(sys.argv[2], 'rb').read())\n");
    const nettest::RunResult read =
        nettest::Run({"/usr/bin/python3", reader.string(), maildir.string(), picture.string()});
    // The order of the lines gives the nesting: mixed holds the alternative and the PDF, the
    // alternative holds the plain text and the related part, and that one holds the HTML with its
    // picture. The plain text comes before the HTML because the later alternative is the preferred
    // one.
    EXPECT_EQ(read.fOut, "1 Quarterly report Ann <ann@example.com> Bob <bob@example.com>\n"
                         "multipart/mixed None None None\n"
                         "multipart/alternative None None None\n"
                         "text/plain None None None\n"
                         "TEXT See the report.\n"
                         "multipart/related None None None\n"
                         "text/html None None None\n"
                         "image/png inline <logo1> logo.png\n"
                         "PNG True\n"
                         "application/pdf attachment None report.pdf\n")
        << read.fErr;
}

TEST(MailCommands, CheckConnectionToAStoppedServerListsErrors)
{
    Harness h;
    // Nothing listens on the chosen port, so connecting fails; the short timeout bounds the wait
    // if the failure is slow to come. The run itself gives 0, since the failure is part of the
    // returned status and not an error of the method.
    ASSERT_EQ(h.Run(Transporter(nettest::PickFreePort(), "$s.connectionTimeOut:=5\n") +
                    "vR:=vT.checkConnection()\nvOK:=vR.success\nvCount:=vR.errors.length\n"
                    "vSig:=vR.errors[0].componentSignature\nvText:=vR.statusText"),
              0);
    EXPECT_FALSE(h.Bool("vOK"));
    // At least one entry is asked for, not an exact number, as the list may hold more than one
    // level of the failure.
    EXPECT_GE(h.Real("vCount"), 1);
    EXPECT_EQ(h.Text("vSig"), "MIME");
    EXPECT_NE(h.Text("vText").find("connect"), std::string::npos) << h.Text("vText");
}

TEST(MailCommands, ServerRefusalsAndBrokenRepliesComeBackInTheStatus)
{
    // The status is the number of the server's refusing reply, 451 for "451 4.3.0 try later", and
    // its words end up in the status text. Where the reply is too long or has no number, there is
    // no code to pass on and the status is 0.
    struct Case {
        const char* fScript;
        int fStatus;
        const char* fText;   // part of the status text
    } cases[] = {
        {R"({"RCPT": "550 5.1.1 no such user"})", 550, "no such user"},
        {R"({"MAIL": "451 4.3.0 try later"})", 451, "try later"},
        // A failure whose last reply is a 2xx gives the failure text and 0.
        {R"({"DATA": "250 odd"})", 0, "could not be sent"},
        {R"({"EHLO": "LONG"})", 0, "longer than"},
        {R"({"GREETING": "NOCODE"})", 0, "without a status code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fScript);
        // Each case has a sink of its own, because the script is fixed when the sink starts.
        Sink sink(c.fScript);
        ASSERT_GT(sink.fPort, 0);
        Harness h;
        // The run succeeds in each case; a refused mail is told by success, status and statusText
        // alone.
        ASSERT_EQ(h.Run(Transporter(sink.fPort) + kSimpleMail +
                        "vR:=vT.send($m)\nvOK:=vR.success\nvStatus:=vR.status\nvText:=vR.statusText"),
                  0);
        EXPECT_FALSE(h.Bool("vOK"));
        EXPECT_EQ(h.Real("vStatus"), c.fStatus);
        EXPECT_NE(h.Text("vText").find(c.fText), std::string::npos) << h.Text("vText");
    }
}

TEST(MailCommands, StartTLSThenEachLoginModeWithTheSecretMasked)
{
    // TLS and login are both switched on; the port alone does not prove that the certificate was
    // made, hence the second check.
    Sink sink("{}", true, true);
    ASSERT_GT(sink.fPort, 0);
    ASSERT_TRUE(fs::exists(sink.Cert()));
    // The sink's own certificate is the trusted store of this test.
    ::setenv("SSL_CERT_FILE", sink.Cert().c_str(), 1);
    for (const char* mode : {"PLAIN", "LOGIN", "CRAM-MD5"}) {
        SCOPED_TRACE(mode);
        // One client log per mode, so that the searches below see the exchange of that login and
        // no other.
        const fs::path log = sink.fFolder.fPath / (std::string("client-") + mode + ".log");
        Harness h;
        // The extra settings turn acceptUnsecureConnection off again, so the mail can go out only
        // if STARTTLS has succeeded before the login.
        ASSERT_EQ(h.Run(Transporter(sink.fPort, "$s.acceptUnsecureConnection:=False\n$s.user:=\"mailer\"\n"
                                                "$s.password:=\"s3cret!\"\n$s.authenticationMode:=\"" +
                                                    std::string(mode) + "\"\n$s.logFile:=" + Q(log.string()) + "\n") +
                        kSimpleMail + "vR:=vT.send($m)\nvOK:=vR.success\nvText:=vR.statusText"),
                  0);
        EXPECT_TRUE(h.Bool("vOK")) << h.Text("vText");
        const std::string clientLog = nettest::ReadFile(log);
        EXPECT_NE(clientLog.find(std::string("AUTH ") + mode + " ****"), std::string::npos) << clientLog;
        // Base64 writes three bytes as four characters, so eight characters cover the first six of
        // the password. They are enough, whatever follows them. The check matters most for LOGIN,
        // which sends name and password each encoded on its own.
        EXPECT_EQ(clientLog.find("czNjcmV0"), std::string::npos) << "no base64 of the password";
        EXPECT_EQ(clientLog.find("bWFpbGVy"), std::string::npos) << "no base64 of the user";
    }
    ::unsetenv("SSL_CERT_FILE");
    const std::string serverLog = sink.Log();
    // The sink's log runs over the whole loop, so the three modes leave three results in it, each
    // ending in ok.
    EXPECT_EQ(Count(serverLog, "AUTH-RESULT"), 3u) << serverLog;
    EXPECT_EQ(Count(serverLog, " ok\n") >= 3, true);
    EXPECT_EQ(serverLog.find("refused"), std::string::npos) << serverLog;
    // Compares the first places of both words: the encrypted connection has to come before any
    // talk of a login.
    EXPECT_LT(serverLog.find("TLS"), serverLog.find("AUTH")) << serverLog;
}

TEST(MailCommands, NoLoginInTheClearUnlessAccepted)
{
    Sink sink("{}", false, true);
    ASSERT_GT(sink.fPort, 0);
    Harness h;
    // These lines leave the accept setting alone. The first send adds the line that turns it off,
    // while the second keeps the helper's default of True.
    const std::string login = "$s.user:=\"mailer\"\n$s.password:=\"s3cret!\"\n";
    ASSERT_EQ(h.Run(Transporter(sink.fPort, login + "$s.acceptUnsecureConnection:=False\n") + kSimpleMail +
                    "vR:=vT.send($m)\nvOK:=vR.success\nvStatus:=vR.status\nvText:=vR.statusText"),
              0);
    EXPECT_FALSE(h.Bool("vOK"));
    // No server reply stands behind this failure: the client itself gives up before sending a
    // login, so the status is 0.
    EXPECT_EQ(h.Real("vStatus"), 0);
    EXPECT_NE(h.Text("vText").find("TLS"), std::string::npos) << h.Text("vText");
    // Has to be checked before the second send, which does log in and writes AUTH into the same
    // log.
    EXPECT_EQ(sink.Log().find("AUTH"), std::string::npos) << sink.Log();
    ASSERT_EQ(h.Run(Transporter(sink.fPort, login) + kSimpleMail + "vR:=vT.send($m)\nvOK:=vR.success"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    // With no mode given, the strongest the server offers.
    EXPECT_NE(sink.Log().find("AUTH-RESULT CRAM-MD5 ok"), std::string::npos) << sink.Log();
}

TEST(MailCommands, KeepAliveSendsOverOneConnection)
{
    Sink sink;
    ASSERT_GT(sink.fPort, 0);
    Harness h;
    // Both sends use one transporter within one run, which is what allows the connection to be
    // kept between them.
    ASSERT_EQ(h.Run(Transporter(sink.fPort) + kSimpleMail +
                    "vA:=vT.send($m).success\n$m.subject:=\"Second\"\nvB:=vT.send($m).success"),
              0);
    EXPECT_TRUE(h.Bool("vA"));
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_EQ(Count(sink.Log(), "CONNECT"), 1u) << sink.Log();
    EXPECT_NE(sink.Mail(2).find("Subject: Second"), std::string::npos);
    // Without keep-alive each send has its own connection and ends it.
    ASSERT_EQ(h.Run(Transporter(sink.fPort, "$s.keepAlive:=False\n") + kSimpleMail +
                    "vA:=vT.send($m).success\nvB:=vT.send($m).success"),
              0);
    EXPECT_TRUE(h.Bool("vB"));
    // The counts include what happened above: one connection for the kept-alive pair and one for
    // each of the two sends here make 3. QUIT stands at 2, one for each of the sends without
    // keep-alive.
    EXPECT_EQ(Count(sink.Log(), "CONNECT"), 3u) << sink.Log();
    EXPECT_EQ(Count(sink.Log(), "QUIT"), 2u) << sink.Log();
    // The private one-shot send speaks to the same sink.
    ASSERT_EQ(h.Run(kSimpleMail + "vR:=_8Z SEND JMAP MESSAGE($m;\"127.0.0.1\";" + std::to_string(sink.fPort) +
                    ")\nvOK:=vR.success"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    // Mails 1 and 2 came over the kept connection and 3 and 4 over their own, so the one-shot send
    // is number 5.
    EXPECT_FALSE(sink.Mail(5).empty());
}

TEST(MailCommands, TheHostDatabasesMailLogRecordsWhatEveryTransporterSaysWhileItIsOn)
{
    Sink sink;
    ASSERT_GT(sink.fPort, 0);
    // The log belongs to the host database, so the test puts one of its own in the global's place.
    // The former pointer is kept and set back at the end, since host is released when the test
    // returns and the global must not go on pointing to it.
    auto host = ovak::AdoptRef(new ovak::V8ZDatabase_application(nullptr, nullptr, true, false));
    ovak::V8ZDatabase_application* saved = ovak::gDatabase_application;
    ovak::gDatabase_application = host.Get();
    const fs::path log = sink.fFolder.fPath / "database-smtp.log";
    ASSERT_TRUE(host->GetSMTPLog().StartFile(log.string(), 1));
    Harness h;
    // The transporter names no logFile, so what appears in the file can only come from the
    // database's log.
    ASSERT_EQ(h.Run(Transporter(sink.fPort) + kSimpleMail + "vA:=vT.send($m).success"), 0);
    EXPECT_TRUE(h.Bool("vA"));
    // Kept as a whole, for the second half compares the file with it: equal text means that
    // nothing was added after the stop.
    const std::string first = nettest::ReadFile(log);
    EXPECT_NE(first.find("MAIL FROM:<ann@example.com>"), std::string::npos) << first;
    EXPECT_NE(first.find("250"), std::string::npos) << first;
    // Stopped: the next transporter's exchange leaves the log as it was.
    host->GetSMTPLog().Stop();
    ASSERT_EQ(h.Run(Transporter(sink.fPort) + kSimpleMail + "vB:=vT.send($m).success"), 0);
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_EQ(nettest::ReadFile(log), first);
    ovak::gDatabase_application = saved;
}

TEST(MailCommands, BuiltMIMEParsesBackIntoTheSameMail)
{
    Harness h;
    // The values are picked to need care on the way: a name with a comma and an umlaut, a subject
    // too long for one encoded word, and a body with an equals sign, a line holding only a dot, an
    // umlaut and a line of more than 100 characters. The bcc is given so that its absence from the
    // text can be checked.
    ASSERT_EQ(
        h.Run(
            "$m:=Object new\n$m.from:=New json array(Object new(\"name\";\"Jörg, Ltd\";\"email\";\"j@example.com\"))\n"
            "$m.to:=\"a@example.com, B <b@example.com>\"\n$m.bcc:=\"hidden@example.com\"\n"
            "$m.subject:=\"Grüße aus Köln – a rather long subject that must be cut into several encoded words\"\n"
            "$m.textBody:=\"a=b\\r\\n.\\r\\nUmlaut ü and a line \" + (\"x\" * 100)\n"
            "$m.messageId:=\"id-1@example.com\"\n"
            "Text to blob(\"binary\\tcontent\";$b;3)\n"
            "$m.attachments:=New json array(New mail attachment($b;\"data.bin\"))\n"
            "vMIME:=Build mime message($m)\nvOK:=(OK=1)\n"
            "$p:=Parse mime message(vMIME)\nvOK2:=(OK=1)\nvSubject:=$p.subject\nvName:=$p.from[0].name\n"
            "vEmail:=$p.to[1].email\nvTo:=$p.to.length\nvBody:=$p.bodyValues[$p.textBody[0].partId].value\n"
            "vAtt:=$p.attachments[0].name\nvContent:=Blob to text($p.attachments[0].getContent();3)\n"
            "vID:=$p.messageId[0]\nvSame:=($m.textBody=vBody)"),
        0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_TRUE(h.Bool("vOK2"));
    const std::string mime = h.Text("vMIME");
    // The subject holds letters outside ASCII, so it must start as an encoded word; the Q form is
    // expected here.
    EXPECT_NE(mime.find("Subject: =?utf-8?Q?"), std::string::npos) << mime;
    EXPECT_NE(mime.find("quoted-printable"), std::string::npos);
    EXPECT_EQ(mime.find("hidden@example.com"), std::string::npos) << "Bcc stays out of the text";
    // Walks over the lines ended by CR LF and measures each without its line end. The mail format
    // allows at most 998 characters there, so a text line left uncut or a header left unfolded
    // beyond that would fail.
    for (size_t start = 0, end; (end = mime.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 998u) << "line at " << start;
    EXPECT_EQ(h.Text("vSubject"), "Grüße aus Köln – a rather long subject that must be cut into several encoded words");
    EXPECT_EQ(h.Text("vName"), "Jörg, Ltd");
    // The single text with a comma in it was split into two addresses; the second one carries the
    // name B.
    EXPECT_EQ(h.Real("vTo"), 2);
    EXPECT_EQ(h.Text("vEmail"), "b@example.com");
    EXPECT_TRUE(h.Bool("vSame")) << h.Text("vBody");
    EXPECT_EQ(h.Text("vAtt"), "data.bin");
    EXPECT_EQ(h.Text("vContent"), "binary\tcontent");
    EXPECT_EQ(h.Text("vID"), "id-1@example.com");
    // An 8-bit Latin-1 body: the text is decoded from that set.
    ASSERT_EQ(h.Run("$m:=Object new\n$m.textBody:=\"café\"\n$o:=Object new(\"bodyCharset\";\"iso-8859-1;8bit\")\n"
                    "vMIME:=Build mime message($m;$o)"),
              0);
    EXPECT_NE(h.Text("vMIME").find("charset=iso-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n\r\ncafé"),
              std::string::npos)
        << h.Text("vMIME");
}

// A mail's sending time: a zone written in it is applied, a time without
// one is UTC, and the date header reads back as the same instant.
TEST(MailCommands, SendingTimeGoesIntoTheDateHeaderInUTC)
{
    Harness h;
    struct Case {
        const char* fSentAt;
        const char* fHeader;
        const char* fBack;
    };
    // An offset is subtracted to reach UTC: 11:53 at +02:00 is 09:53. 23:30 at -0100 is 00:30 of
    // the next day, so the date and the weekday move on as well. A date alone means midnight, and
    // a day below ten is written with one digit.
    const Case cases[] = {
        {"2026-12-17T11:53:00+02:00", "Date: Thu, 17 Dec 2026 09:53:00 +0000", "2026-12-17T09:53:00Z"},
        {"2026-12-17T23:30:00-0100", "Date: Fri, 18 Dec 2026 00:30:00 +0000", "2026-12-18T00:30:00Z"},
        {"2026-12-17T11:53:00Z", "Date: Thu, 17 Dec 2026 11:53:00 +0000", "2026-12-17T11:53:00Z"},
        {"2026-12-17T11:53:00", "Date: Thu, 17 Dec 2026 11:53:00 +0000", "2026-12-17T11:53:00Z"},
        {"2026-12-07", "Date: Mon, 7 Dec 2026 00:00:00 +0000", "2026-12-07T00:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSentAt);
        ASSERT_EQ(h.Run((std::string("$m:=Object new\n$m.textBody:=\"x\"\n$m.sentAt:=\"") + c.fSentAt +
                         "\"\nvMIME:=Build mime message($m)\nvBack:=Parse mime message(vMIME).sentAt")
                            .c_str()),
                  0);
        // The line end is part of the search, so nothing may follow the zone, such as a second
        // zone or a comment.
        EXPECT_NE(h.Text("vMIME").find(std::string(c.fHeader) + "\r\n"), std::string::npos) << h.Text("vMIME");
        EXPECT_EQ(h.Text("vBack"), c.fBack);
    }
}

// A line end inside an address, as a method building it from a web form
// would pass it, never starts a header line of its own: the name travels
// encoded and parses back whole, in every address field.
TEST(MailCommands, LineEndsInAddressesAddNoHeaders)
{
    // Two line ends, each followed by what would be a complete header line if it were written out
    // as it stands.
    const std::string kName = "Eve\r\nBcc: spy@evil.example\r\nContent-Type: text/html";
    // Only the first two forms keep the line ends inside a well-formed name, which has to come
    // back. In the other two the address itself is malformed, so no particular name is expected,
    // just one address and no added header.
    const struct {
        const char* fForm;
        std::string fAddress;
        bool fNameComesBack;
    } forms[] = {
        {"quoted name", "\"" + kName + "\" <eve@example.com>", true},
        {"encoded word of a line end",
         "=?utf-8?Q?Eve=0D=0ABcc=3A_spy@evil.example=0D=0AContent-Type=3A_text/html?= <eve@example.com>", true},
        {"plain name", "Eve\r\nBcc: spy@evil.example <eve@example.com>", false},
        {"inside the brackets", "Eve <eve@example.com\r\nBcc: spy@evil.example>", false},
    };
    for (const char* field : {"from", "to", "cc", "replyTo"}) {
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(field) + ", " + f.fForm);
            Harness h;
            // Passed in as a value and not as a literal, so the quotes and line ends reach the
            // command exactly as written here.
            ASSERT_TRUE(h.SetJSONValue("vAddress", ovak::VJSONValue(ovak::VString(f.fAddress))));
            // The tested field is assigned last. For from and to it replaces the ordinary address,
            // and for cc and replyTo it is added to a mail that is otherwise complete.
            ASSERT_EQ(h.Run(std::string("$m:=Object new\n$m.from:=\"ann@example.com\"\n$m.to:=\"bob@example.com\"\n"
                                        "$m.subject:=\"Hi\"\n$m.textBody:=\"text\"\n$m.") +
                            field +
                            ":=vAddress\nvMIME:=Build mime message($m)\nvOK:=(OK=1)\n"
                            "$p:=Parse mime message(vMIME)\nvName:=$p." +
                            field + "[0].name\nvCount:=$p." + field + ".length"),
                      0);
            ASSERT_TRUE(h.Bool("vOK"));
            const std::string mime = h.Text("vMIME");
            // Takes the headers up to the blank line and keeps the line end of the last one, so
            // that the loop below, which looks for CR LF pairs, sees that line too.
            const std::string head = mime.substr(0, mime.find("\r\n\r\n") + 2);
            for (size_t start = 0, end; (end = head.find("\r\n", start)) != std::string::npos; start = end + 2) {
                const std::string line = head.substr(start, end - start);
                // Looks only at the start of the line. The same words inside an encoded name or on
                // an indented continuation line are harmless, as they start no header there.
                EXPECT_NE(line.rfind("Bcc:", 0), 0u) << head;
                EXPECT_NE(line.rfind("Content-Type: text/html", 0), 0u) << head;
                // The lines were cut at CR LF pairs, so a CR or LF still found in one stands
                // alone. Some readers take that as a line end too.
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << head;
            }
            // The field must not fall apart into several addresses at the line end or the colon.
            EXPECT_EQ(h.Real("vCount"), 1) << head;
            // Each CR and each LF turns into a space of its own, so a line end leaves two spaces
            // in the name.
            if (f.fNameComesBack)
                EXPECT_EQ(h.Text("vName"), "Eve  Bcc: spy@evil.example  Content-Type: text/html") << head;
        }
    }
}

// Display names holding line ends and other control characters arrive as
// names Python's strict parser accepts: each such character a space.
TEST(MailCommands, ControlCharactersOfDisplayNamesArriveAsSpaces)
{
    Sink sink;
    ASSERT_NE(sink.fPort, 0);
    Harness h;
    // Four control characters in one name: CR, LF, a tab and the byte 1. The second name adds a
    // letter outside ASCII, which takes the name through the encoded form as well.
    ASSERT_TRUE(h.SetJSONValue("vFrom", ovak::VJSONValue(ovak::VString("Ann\r\nSmith\t\x01Jr <ann@example.com>"))));
    ASSERT_TRUE(h.SetJSONValue("vTo", ovak::VJSONValue(ovak::VString("Bj\xc3\xb6rn\r\nLarsson <bob@example.com>"))));
    ASSERT_EQ(h.Run(Transporter(sink.fPort) +
                    "$m:=Object new\n$m.from:=vFrom\n$m.to:=vTo\n$m.subject:=\"Hi\"\n$m.textBody:=\"text\"\n"
                    "vR:=vT.send($m)\nvOK:=vR.success\nvText:=vR.statusText"),
              0);
    ASSERT_TRUE(h.Bool("vOK")) << h.Text("vText");
    nettest::TempFolder folder;
    // The defects of an address header are what Python found wrong while parsing it, so 0 says
    // that the header was well formed. The bcc line must print None, as no such header may come
    // about.
    const fs::path reader = folder.Write(
        "read.py", "import email, email.policy, sys\n"
                   "msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
                   "for field in ('from', 'to'):\n"
                   "    a = msg[field].addresses[0]\n"
                   "    print(repr(a.display_name), a.addr_spec, len(msg[field].defects))\n"
                   "print(msg['bcc'])\n");
    // The sink is new in this test, so the only mail it gets is number 1.
    const nettest::RunResult read =
        nettest::Run({"/usr/bin/python3", reader.string(), (sink.fFolder.fPath / "out" / "msg-1.eml").string()});
    // (The reader folds the runs of spaces.)
    EXPECT_EQ(read.fOut, "'Ann Smith Jr' ann@example.com 0\n'Bj\xc3\xb6rn Larsson' bob@example.com 0\nNone\n")
        << read.fErr << sink.Mail(1);
}

TEST(MailCommands, BrokenMIMEParsesAsFarAsItGoes)
{
    // The body text is reached in two steps: textBody names the part by its ID, and bodyValues
    // holds the text under that ID.
    const std::string kBody = "$p.bodyValues[$p.textBody[0].partId].value";
    struct Case {
        const char* fName;
        std::string fMIME;
        // Each expression is run as a method line on the parsed mail and its result compared as
        // text.
        std::vector<std::pair<std::string, std::string>> fChecks;   // expression, its text
    } cases[] = {
        {"unterminated multipart",
         "Subject: cut\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
         "first\r\n--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBE",
         {{kBody, "first"},
          {"$p.attachments[0].type", "application/pdf"},
          {"Blob to text($p.attachments[0].getContent();3)", "%PD"}}},
        {"bad encodings",
         "Subject: =?utf-8?B?###?= =?bogus?Q?x=ZZ?=\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\na=\r\nb=G1c=",
         {{"$p.subject", "x=ZZ"}, {kBody, "ab=G1c="}}},
        {"broken header lines",
         "no colon here\r\nSubject: kept\r\n folded\r\n\r\nbody",
         {{"$p.subject", "kept folded"}, {kBody, "body"}}},
        {"multipart without boundary",
         "Content-Type: multipart/mixed\r\n\r\n--x\r\nstill text",
         {{kBody, "--x\r\nstill text"}}},
        // Extended file names are percent-decoded, except where a NUL would
        // cut the name short: such a name stays as it was written.
        {"escaped file names",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nt\r\n"
         "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename*=utf-8''r%C3%A9.pdf\r\n"
         "\r\nx\r\n--b\r\nContent-Type: application/pdf\r\n"
         "Content-Disposition: attachment; filename*=utf-8''a%00b.pdf\r\n\r\ny\r\n--b--\r\n",
         {{"$p.attachments[0].name", "r\xC3\xA9.pdf"}, {"$p.attachments[1].name", "a%00b.pdf"}}},
    };
    // Some results traced: the four base64 characters of the cut-off PDF give three bytes, "%PD".
    // In "a=", line end, "b=G1c=" the first equals sign joins the two lines, while "=G1" and the
    // last one are no valid escapes and stay, giving "ab=G1c=". A header line without a colon is
    // skipped, and a multipart without a boundary is read as one plain text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        Harness h;
        // Handed over as a value, since the broken mails hold quotes and line ends that a literal
        // would have to escape.
        ASSERT_TRUE(h.SetJSONValue("vMIME", ovak::VJSONValue(ovak::VString(c.fMIME))));
        // $p lasts for one run only, so the parsed mail is kept in <>p and fetched again for each
        // check. Broken input still counts as parsed: OK is 1.
        ASSERT_EQ(h.Run("$p:=Parse mime message(vMIME)\nvOK:=(OK=1)\n<>p:=$p"), 0);
        EXPECT_TRUE(h.Bool("vOK"));
        for (const auto& [expression, expected] : c.fChecks) {
            ASSERT_EQ(h.Run("$p:=<>p\nvR:=" + expression), 0) << expression;
            EXPECT_EQ(h.Text("vR"), expected) << expression;
        }
    }
    // Bytes that hold no header at all are no mail.
    Harness h;
    // The BLOB is declared but never filled, so it is empty. That raises no error of the method;
    // the failure is told by OK being 0 and by the Null result.
    ASSERT_EQ(h.Run("Declare blob($b)\n$p:=Parse mime message($b)\nvOK:=(OK=1)\nvNull:=($p=Null value)"), 0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_TRUE(h.Bool("vNull"));
}

TEST(MailCommands, AttachmentsTakeNamesTypesAndDispositions)
{
    nettest::TempFolder folder;
    const fs::path doc = folder.Write("picture.png", "png");
    Harness h;
    // Neither content is what its name says, so the types can come only from the extensions:
    // "r.pdf" over the text abc, and a picture.png that holds three letters. The empty name given
    // for the document lets its own file name stand, and the content ID makes a document inline
    // but leaves a BLOB without a disposition.
    ASSERT_EQ(
        h.Run("Text to blob(\"abc\";$b;3)\n$a:=New mail attachment($b)\nvName:=$a.name\nvDisp:=Is "
              "undefined($a.disposition)\n"
              "$a:=New mail attachment($b;\"r.pdf\";\"c1\")\nvType:=$a.type\nvDisp2:=Is undefined($a.disposition)\n"
              "$a:=New mail attachment(" +
              Q(doc.string()) +
              ";\"\";\"cid7\")\nvDocName:=$a.name\n"
              "vDocType:=$a.type\nvDocDisp:=$a.disposition\nvPath:=$a.path\n"
              "vSize:=Blob length($a.getContent())"),
        0);
    // A missing file is an error of the command itself, not something found later when the mail is
    // sent.
    EXPECT_EQ(h.Run("$a:=New mail attachment(" + Q((folder.fPath / "missing.txt").string()) + ")"), 600);
    // Read in a run of its own, after the failed one, so that OK is still what the missing file
    // left behind.
    ASSERT_EQ(h.Run("vOK:=(OK=1)"), 0);
    // A BLOB has no file name to offer, so the attachment gets a made-up one; its length is
    // checked and not its text.
    EXPECT_EQ(h.Text("vName").size(), 32u) << h.Text("vName");
    EXPECT_TRUE(h.Bool("vDisp"));
    EXPECT_EQ(h.Text("vType"), "application/pdf");
    EXPECT_TRUE(h.Bool("vDisp2")) << "a BLOB keeps an empty disposition";
    EXPECT_EQ(h.Text("vDocName"), "picture.png");
    EXPECT_EQ(h.Text("vDocType"), "image/png");
    EXPECT_EQ(h.Text("vDocDisp"), "inline");
    EXPECT_EQ(h.Text("vPath"), doc.string());
    EXPECT_EQ(h.Real("vSize"), 3);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_NE(h.Run("$a:=New mail attachment(42)"), 0);
}

}   // namespace
