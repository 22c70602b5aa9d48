// Prints the largest integer in in.txt of the working directory, read with DuckDB's CSV reader.
//   node bench/duckdb.mjs --modules DIR --threads N [--columns N [--delim C]] [--encoding E]
// DIR is the folder that npm installed @duckdb/node-api into. With --columns, in.txt is read as
// that many INTEGER columns separated by C (default one blank), without a header; without it, the
// reader detects the layout itself, and every column it finds must be of an integer type.
// --encoding passes the reader's encoding option (utf-16 for UTF-16 LE). With QUERY_MS set, the
// query's own time (without node's and DuckDB's start) goes to stderr.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: opt } = parseArgs({
  options: {
    modules: { type: 'string' },
    threads: { type: 'string' },
    columns: { type: 'string' },
    delim: { type: 'string', default: ' ' },
    encoding: { type: 'string' },
  },
});
const count = /^[1-9][0-9]*$/;
if (!opt.modules || !count.test(opt.threads ?? '') || (opt.columns && !count.test(opt.columns))) {
  console.error('usage: node duckdb.mjs --modules DIR --threads N [--columns N [--delim C]] [--encoding E]');
  process.exit(2);
}
const { DuckDBInstance } = createRequire(join(opt.modules, 'package.json'))('@duckdb/node-api');

const text = (s) => `'${s.replaceAll("'", "''")}'`;
const name = (s) => `"${s.replaceAll('"', '""')}"`;
const largest = (names) => (names.length === 1 ? names[0] : `greatest(${names.join(', ')})`);

try {
  const instance = await DuckDBInstance.create(':memory:', { threads: opt.threads });
  const db = await instance.connect();
  const started = performance.now();
  const options = ['header = false'];
  if (opt.encoding) options.push(`encoding = ${text(opt.encoding)}`);
  let names;
  if (opt.columns) {
    names = Array.from({ length: Number(opt.columns) }, (_, i) => `c${i + 1}`);
    options.push(`delim = ${text(opt.delim)}`);
    options.push(`columns = {${names.map((n) => `${text(n)}: 'INTEGER'`).join(', ')}}`);
  }
  const source = `read_csv('in.txt', ${options.join(', ')})`;
  if (!opt.columns) {
    const found = (await db.runAndReadAll(`DESCRIBE SELECT * FROM ${source}`)).getRows();
    const other = found.find(([, type]) => !/^(TINYINT|SMALLINT|INTEGER|BIGINT|HUGEINT)$/.test(type));
    if (other) throw new Error(`${found.length} columns detected; ${other[0]} is ${other[1]}, not integers`);
    names = found.map(([n]) => name(n));
  }
  const max = (await db.runAndReadAll(`SELECT max(${largest(names)}) FROM ${source}`)).getRows()[0][0];
  if (process.env.QUERY_MS) console.error(`query ${(performance.now() - started).toFixed(1)} ms`);
  if (max === null) throw new Error('no rows');
  console.log(String(max));
} catch (e) {
  // DuckDB's messages run over many lines; the first two say what failed
  console.error(`duckdb: in.txt: ${String(e.message).split('\n').slice(0, 2).join(' ')}`);
  process.exit(1);
}
