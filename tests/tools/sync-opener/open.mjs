// Opens a sync repository's sealed environment file with its key file and password, using
// libraries other than the ones Selvor is built on, to show the formats stand on their own.
// usage: node open.mjs LIBS KEYFILE PASSWORD ENVFILE REPO_PATH   (prints the plaintext)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const [libs, keyfilePath, password, envPath, repoPath] = process.argv.slice(2);
const { xchacha20poly1305 } = await import(
  pathToFileURL(`${libs}/node_modules/@noble/ciphers/chacha.js`).href);
const { argon2id } = createRequire(`${libs}/`)('hash-wasm');

const text = (s) => new TextEncoder().encode(s);
const b64 = (s) => new Uint8Array(Buffer.from(s, 'base64'));

function open(key, blob, aad) {
  const magic = Buffer.from(blob.subarray(0, 7)).toString('latin1');
  if (magic !== 'sElV0rE' || blob[7] !== 1) throw new Error('not a sealed blob');
  return xchacha20poly1305(key, blob.subarray(8, 32), aad).decrypt(blob.subarray(32));
}

const keyfile = JSON.parse(readFileSync(keyfilePath, 'utf8'));
const wrap = keyfile.password;
if (wrap.kdf !== 'argon2id') throw new Error('unknown kdf');
const derived = await argon2id({
  password, salt: b64(wrap.salt), parallelism: wrap.p_cost, iterations: wrap.t_cost,
  memorySize: wrap.m_cost, hashLength: 32, outputType: 'binary',
});
const envKey = open(derived, b64(wrap.wrapped_key), text('env-key'));
open(envKey, b64(keyfile.challenge), text('challenge'));

const lines = readFileSync(envPath, 'utf8').split('\n').map((l) => l.trim());
if (!lines.includes('selvor_encrypted: 1')) throw new Error('not encrypted');
const data = lines.filter((l) => l.startsWith('data:')).pop().slice(5).trim();
process.stdout.write(Buffer.from(open(envKey, b64(data), text(repoPath))));
