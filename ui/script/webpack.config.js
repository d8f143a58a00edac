// Bundles the editor's script into one ES5 file that the embedded engine evaluates.
// The output folder comes from the build (DODARIR_SCRIPT_OUT); a plain `npm run build` writes to build/.
const path = require('path');

module.exports = {
    mode: 'production',
    entry: path.resolve(__dirname, 'src/index.js'),
    target: ['web', 'es5'],
    output: {
        path: process.env.DODARIR_SCRIPT_OUT || path.resolve(__dirname, 'build'),
        filename: 'main.js',
        // The engine has no module system: the bundle runs for its side effects only.
        iife: true,
    },
    devtool: false,
    performance: { hints: false },
    module: {
        rules: [
            {
                test: /\.jsx?$/,
                exclude: /node_modules/,
                use: { loader: 'babel-loader' },
            },
            {
                // Removed views must leave the script runtime's registry (see the loader).
                test: /[\\/]node_modules[\\/]react-juce[\\/]dist[\\/]index\.js$/,
                use: { loader: path.resolve(__dirname, 'forget-removed-views-loader.js') },
            },
        ],
    },
    resolve: { extensions: ['.js', '.jsx'] },
};
