// Reads a JSON array of {name, text} and checks every text as T-SQL. Exit code 1 when one fails.
'use strict';
const fs = require('fs');
const { Parser } = require('node-sql-parser');

const entries = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const parser = new Parser();
let failed = 0;
for (const { name, text } of entries) {
  try {
    parser.astify(text, { database: 'transactsql' });
  } catch (e) {
    failed += 1;
    console.log(`FAIL ${name}: ${e.message.split('\n')[0]}\n${text}\n`);
  }
}
console.log(`${entries.length - failed} of ${entries.length} statements parse as T-SQL`);
process.exit(failed ? 1 : 0);
