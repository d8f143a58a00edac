// ES5 for the embedded engine; JSX for React.
module.exports = {
    presets: [
        ['@babel/preset-env', { targets: { ie: '11' }, modules: false }],
        '@babel/preset-react',
    ],
};
