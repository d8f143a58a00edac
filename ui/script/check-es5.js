// Fails when the bundle holds syntax newer than ES5, which the embedded engine would reject.
const fs = require('fs');
const acorn = require('acorn');

const file = process.argv[2];
try {
    acorn.parse(fs.readFileSync(file, 'utf8'), { ecmaVersion: 5, sourceType: 'script' });
} catch (error) {
    console.error(`${file} is not ES5: ${error.message}`);
    process.exit(1);
}
