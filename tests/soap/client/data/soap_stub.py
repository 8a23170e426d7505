# A remote web service for the SOAP client tests: fixed SOAP 1.1 and 1.2
# replies, faults, a redirect, an HTTP error, a body that is no XML, a reply
# cut off before its end, a compressed request, a Basic challenge. The last
# request's headers and body are kept for GET /last/headers and /last/body.
import base64
import sys
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ENV11 = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
         'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" '
         'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
         '<SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>')
ENV12 = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" '
         'xmlns:enc="http://www.w3.org/2003/05/soap-encoding" '
         'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
         '<env:Body>%s</env:Body></env:Envelope>')

RESULT11 = ('<m:GetResponse xmlns:m="urn:stub">'
            '<count xsi:type="xsd:int">42</count>'
            '<label xsi:type="xsd:string">a&lt;b &amp; \u00e9</label>'
            '<ratio xsi:type="xsd:double">2.5</ratio>'
            '<day xsi:type="xsd:date">2024-03-07</day>'
            '<flag xsi:type="xsd:boolean">true</flag>'
            '<data xsi:type="xsd:base64Binary">' + base64.b64encode('bl\u00f6b'.encode()).decode() + '</data>'
            '<words href="#w1"/>'
            '</m:GetResponse>'
            '<SOAP-ENC:Array id="w1" SOAP-ENC:arrayType="xsd:string[3]">'
            '<item>one</item><item>t&amp;wo</item><item>three</item></SOAP-ENC:Array>')
RESULT12 = ('<m:GetResponse xmlns:m="urn:stub" env:encodingStyle="http://www.w3.org/2003/05/soap-encoding">'
            '<count xsi:type="xsd:int">12</count>'
            '<words enc:itemType="xsd:string" enc:arraySize="2"><item>x</item><item>y</item></words>'
            '</m:GetResponse>')
FAULT11 = ('<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>'
           '<faultstring>stock &lt;empty&gt;</faultstring></SOAP-ENV:Fault>')
FAULT12 = ('<env:Fault><env:Code><env:Value>env:Sender</env:Value></env:Code>'
           '<env:Reason><env:Text xml:lang="en">bad order</env:Text></env:Reason></env:Fault>')
RAW11 = '<m:Raw xmlns:m="urn:stub"><m:a>1</m:a></m:Raw>'

last = {'headers': '', 'body': b''}


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, ctype='text/xml; charset=utf-8', extra=None):
        data = body.encode('utf-8') if isinstance(body, str) else body
        self.send_response(status)
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(data)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == '/last/headers':
            self.answer(200, last['headers'], 'text/plain')
        elif self.path == '/last/body':
            self.answer(200, last['body'], 'application/octet-stream')
        else:
            self.answer(404, 'no')

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        last['headers'] = ''.join('%s: %s\n' % (k, v) for k, v in self.headers.items())
        last['body'] = body
        p = self.path
        if p == '/v11':
            self.answer(200, ENV11 % RESULT11)
        elif p == '/v12':
            self.answer(200, ENV12 % RESULT12, 'application/soap+xml; charset=utf-8')
        elif p == '/fault11':
            self.answer(500, ENV11 % FAULT11)
        elif p == '/fault12':
            self.answer(500, ENV12 % FAULT12, 'application/soap+xml; charset=utf-8')
        elif p == '/raw':
            self.answer(200, ENV11 % RAW11)
        elif p == '/rawnone':
            self.answer(200, ENV11 % '')
        elif p == '/empty':
            self.answer(200, b'')
        elif p == '/empty500':
            self.answer(500, b'')
        elif p == '/moved':
            self.answer(302, 'moved', 'text/plain', {'Location': 'http://elsewhere.example/svc'})
        elif p == '/missing':
            self.answer(404, 'not here', 'text/plain')
        elif p == '/garbage':
            self.answer(200, 'this is <no xml', 'text/xml')
        elif p == '/closed':
            self.send_response(200)
            self.send_header('Content-Type', 'text/xml')
            self.send_header('Content-Length', '5000')
            self.end_headers()
            self.wfile.write((ENV11 % RESULT11)[:120].encode())
            self.wfile.flush()
            self.close_connection = True
        elif p == '/deflate':
            plain = zlib.decompress(body) if self.headers.get('Content-Encoding') == 'deflate' else body
            seen = 'deflate' if self.headers.get('Content-Encoding') == 'deflate' else 'plain'
            ok = b'<mns:Big' in plain
            self.answer(200, ENV11 % ('<m:R xmlns:m="urn:stub"><seen xsi:type="xsd:string">%s %s</seen></m:R>'
                                      % (seen, 'ok' if ok else 'broken')))
        elif p == '/auth':
            want = 'Basic ' + base64.b64encode(b'ann:pw:1').decode()
            if self.headers.get('Authorization') != want:
                self.answer(401, 'who?', 'text/plain', {'WWW-Authenticate': 'Basic realm="stub"'})
            else:
                self.answer(200, ENV11 % RESULT11)
        else:
            self.answer(404, 'no')


server = ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler)
print('ready', flush=True)
server.serve_forever()
