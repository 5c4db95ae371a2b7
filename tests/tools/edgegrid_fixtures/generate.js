// Writes tests/fixtures/auth/edgegrid_cases.json: the Authorization values that the npm
// `akamai-edgegrid` signer (4.0.4) gives for the requests below, nonce and time stamp pinned.
// Run once and commit the output:
//   npm install --prefix /tmp/eg akamai-edgegrid@4.0.4
//   NODE_PATH=/tmp/eg/node_modules node tests/tools/edgegrid_fixtures/generate.js
const fs = require('fs');
const path = require('path');
// The signer itself; the package exports only its client, so it is loaded by file.
const auth = require(path.join(path.dirname(require.resolve('akamai-edgegrid')), 'src', 'auth.js'));

const credentials = {
  client_token: 'akab-client-token-xxx-xxxxxxxxxxxxxxxx',
  client_secret: 'SOMESECRET/withslashes+andplus=',
  access_token: 'akab-access-token-xxx-xxxxxxxxxxxxxxxx',
};
const nonce = 'nonce-xx-xxxx-xxxx-xxxx-xxxxxxxxxxxx';
const timestamp = '20140321T19:34:21+0000';

const big = 'x'.repeat(200000);
const cases = [
  { name: 'get with query', method: 'GET', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/sample/path?x=1&y=a%20b' },
  { name: 'get root', method: 'GET', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/' },
  { name: 'port', method: 'GET', host: 'https://akaa-baseurl.luna.akamaiapis.net:8443', path: '/p' },
  { name: 'post body', method: 'POST', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/p', body: '{"a":1}' },
  { name: 'post large body', method: 'POST', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/p', body: big },
  { name: 'put body', method: 'PUT', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/p', body: 'ignored' },
  { name: 'signed headers', method: 'GET', host: 'https://akaa-baseurl.luna.akamaiapis.net', path: '/p',
    headersToSign: { 'x-a': ' 1   and\t 2 ', 'X-B': 'b' } },
];

const out = cases.map((c) => {
  const request = { method: c.method, path: c.path, body: c.body || '', headers: {} };
  if (c.headersToSign) request.headersToSign = c.headersToSign;
  const signed = auth.generateAuth(request, credentials.client_token, credentials.client_secret,
    credentials.access_token, c.host, undefined, nonce, timestamp);
  return {
    name: c.name, method: c.method, url: signed.url,
    body_repeat: c.body === big ? big.length : undefined,
    body: c.body === big ? undefined : (c.body || ''),
    headers_to_sign: c.headersToSign ? Object.keys(c.headersToSign).join(',') : '',
    headers: c.headersToSign ? Object.entries(c.headersToSign) : [],
    authorization: signed.headers.Authorization,
  };
});
const target = path.join(__dirname, '..', '..', 'fixtures', 'auth', 'edgegrid_cases.json');
fs.writeFileSync(target, JSON.stringify({ credentials, nonce, timestamp, cases: out }, null, 1) + '\n');
