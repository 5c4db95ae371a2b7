// Writes tests/fixtures/url/node_url_cases.json: what Node's WHATWG URL and
// URLSearchParams make of each input below. Run with `node generate.mjs` from this folder
// and commit the output; the domain tests compare our URL parser against it.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const urls = [
  ['http://example.com'],
  ['HTTP://EXAMPLE.COM:80/A/b?Q=1#F'],
  ['https://example.com:443/'],
  ['https://example.com:8443/x'],
  ['http://example.com:65535/'],
  ['http://example.com:65536/'],
  ['http://example.com:8o/'],
  ['http://user:p%40ss@example.com/'],
  ['http://us er:pa:ss@example.com/'],
  ['http://a@b@example.com/'],
  ['http://@example.com/'],
  ['http://:@example.com/'],
  ['http:///example.com/'],
  ['http:\\\\example.com\\a\\b'],
  ['  http://example.com/\t\na b  '],
  ['http://example.com/a/./b/../c'],
  ['http://example.com/a/%2e%2E/c'],
  ['http://example.com/a/..'],
  ['http://example.com/a/.'],
  ['http://example.com/ä?ä#ä'],
  ['http://example.com/{}|`^"<>'],
  ["http://example.com/?a='b'&c=\"d\" e<f>#g`h"],
  ['ws://example.com/?q=\''],
  ['foo://example.com/?q=\''],
  ['http://example.com/?#'],
  ['http://example.com/path?query'],
  ['http://EXAMPLE.com./'],
  ['http://ExAmPlE.CoM'],
  ['http://münchen.de/'],
  ['http://xn--mnchen-3ya.de/'],
  ['http://%41%42.com/'],
  ['http://exa%00mple.com/'],
  ['http://exa mple.com/'],
  ['http://exa<mple.com/'],
  ['http://example.com:/'],
  ['http://[::1]:8080/'],
  ['http://[::1]/'],
  ['http://[0:0:0:0:0:0:0:1]/'],
  ['http://[2001:DB8:0:0:1:0:0:1]/'],
  ['http://[2001:db8::ffff:192.168.0.1]/'],
  ['http://[1:0::]/'],
  ['http://[::ffff:1.2.3]/'],
  ['http://[1::2::3]/'],
  ['http://[::1/'],
  ['http://127.0.0.1/'],
  ['http://127.1/'],
  ['http://0x7f.0.0.1/'],
  ['http://017700000001/'],
  ['http://2130706433/'],
  ['http://256.0.0.1/'],
  ['http://1.2.3.4.5/'],
  ['http://1.2.3.09/'],
  ['http://foo.09/'],
  ['http://foo.0x/'],
  ['http://127.0.0.1./'],
  ['http://1.2.3.4.example/'],
  ['mailto:someone@example.com'],
  ['data:text/plain,a b'],
  ['javascript:alert(1) '],
  ['urn:isbn:0451450523?x#y'],
  ['foo://Host.Example/Path'],
  ['foo://ho st/'],
  ['foo:/a/../b'],
  ['foo://'],
  ['file:///C:/a/b'],
  ['file://localhost/etc/passwd'],
  ['file:///etc/../passwd'],
  ['file:c:\\a\\b'],
  ['file://server/share/x'],
  ['example.com/path'],
  ['/relative'],
  [''],
  ['http://'],
  ['https://'],
  ['http://example.com/#frag ment'],
  ['http://example.com/a%zz'],
  ['http://example.com/a?b=%zz'],
  ['/cb?code=abc&state=xyz', 'http://127.0.0.1/'],
  ['cb?code=1', 'http://127.0.0.1/a/b'],
  ['//other.example/x', 'https://base.example/y'],
  ['?only=query', 'http://h.example/p/q?old#f'],
  ['#frag', 'http://h.example/p?q'],
  ['../../../up', 'http://h.example/a/b/c'],
  ['\\\\back\\slash', 'http://h.example/'],
  ['http:rel', 'http://h.example/a/b'],
  ['https:rel', 'http://h.example/a/b'],
  ['', 'http://h.example/a?b#c'],
  ['#x', 'mailto:a@b'],
  ['y', 'mailto:a@b'],
];

const forms = [
  'a=1&b=2',
  'a&&b=',
  '=x&y',
  'a+b=c%20d&e%3D=f%26',
  'q=%zz&r=%E2%82%AC&s=%FF',
  '&&&',
  'k=v=w',
  'ä=ö',
];

const serialize = [
  'plain',
  'a b',
  '*-._~!\'()',
  'x&y=z+w',
  'ä€😀',
  '/?#[]@$,;:',
  '\t\n\r',
];

const out = {
  urls: urls.map(([input, base]) => {
    const entry = { input };
    if (base !== undefined) entry.base = base;
    try {
      const u = base === undefined ? new URL(input) : new URL(input, base);
      Object.assign(entry, {
        href: u.href, protocol: u.protocol, username: u.username, password: u.password,
        hostname: u.hostname, port: u.port, pathname: u.pathname, search: u.search, hash: u.hash,
      });
    } catch {
      entry.failure = true;
    }
    return entry;
  }),
  form_parse: forms.map((input) => ({ input, pairs: [...new URLSearchParams(input)] })),
  form_serialize: serialize.map((input) => ({
    input, output: new URLSearchParams([[input, input]]).toString(),
  })),
};

const here = path.dirname(fileURLToPath(import.meta.url));
const target = path.join(here, '..', '..', 'fixtures', 'url', 'node_url_cases.json');
writeFileSync(target, JSON.stringify(out, null, 1) + '\n');
