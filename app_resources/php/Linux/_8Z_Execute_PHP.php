<?php
// The main script of the database's PHP runs. Every request runs it first
// ("auto_prepend_file"). It reads the CGI variables the database sends:
//   _8Z_ScriptPath       "php_command", or the script file the request runs
//   _8Z_FunctionName     the function to call once the script has run (may be empty)
//   _8Z_FunctionParams   the parameters as a JSON array text (may be empty)
// It answers in CGI form: headers, an empty line, the body. The function's
// result goes in "X-8Z-FunctionResult" (Base64 of its UTF-8 text); PHP
// errors go in the "X-8ZPHP-Error-..." headers.

// Its functions are declared only at its first run in a request: when no
// script file is given, the request's own file is this script again.
if (!defined('_8Z_EXECUTE_PHP_LOADED')) {
    define('_8Z_EXECUTE_PHP_LOADED', true);

    function _8z_header_text($text)
    {
        return str_replace(array("\r", "\n"), ' ', (string)$text);
    }

    // A warning, a notice or a deprecation does not make the run fail: the
    // first one is reported unless a failure comes after it, which takes its
    // place (the headers of one name replace each other).
    function _8z_report_error($severity, $message, $file, $line, $trace)
    {
        static $reported = 0;
        $notFailures = 2 | 8 | 32 | 128 | 512 | 1024 | 2048 | 8192 | 16384;
        $level = ($severity & ~$notFailures) != 0 || $severity == 0 ? 2 : 1;
        if ($reported >= $level || headers_sent()) {
            return;
        }
        $reported = $level;
        header('X-8ZPHP-Error-Message: ' . _8z_header_text($message));
        header('X-8ZPHP-Error-Code: ' . (int)$severity);
        header('X-8ZPHP-Error-File: ' . _8z_header_text($file));
        header('X-8ZPHP-Error-Line: ' . (int)$line);
        header('X-8ZPHP-Error-Severity: ' . (int)$severity);
        header('X-8ZPHP-Error-Trace: ' . _8z_header_text($trace));
    }

    set_error_handler(function ($severity, $message, $file, $line) {
        if (!(error_reporting() & $severity)) {
            return false;
        }
        _8z_report_error($severity, $message, $file, $line, '');
        return true;
    });

    set_exception_handler(function ($exception) {
        _8z_report_error(E_ERROR, get_class($exception) . ': ' . $exception->getMessage(), $exception->getFile(),
                         $exception->getLine(), $exception->getTraceAsString());
    });

    // The answer's body waits in a buffer so that the headers can still be set
    // once the function has run.
    ob_start();

    function _8z_result_text($value)
    {
        if ($value === null) {
            return '';
        }
        if ($value === true) {
            return 'true';
        }
        if ($value === false) {
            return 'false';
        }
        if (is_array($value) || is_object($value)) {
            return json_encode($value, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);
        }
        return (string)$value;
    }

    register_shutdown_function(function () {
        $last = error_get_last();
        if ($last !== null && ($last['type'] & (E_ERROR | E_PARSE | E_CORE_ERROR | E_COMPILE_ERROR))) {
            _8z_report_error($last['type'], $last['message'], $last['file'], $last['line'], '');
        }
        $function = isset($_SERVER['_8Z_FunctionName']) ? $_SERVER['_8Z_FunctionName'] : '';
        if ($function !== '' && $last === null) {
            $parameters = array();
            $text = isset($_SERVER['_8Z_FunctionParams']) ? $_SERVER['_8Z_FunctionParams'] : '';
            if ($text !== '') {
                $decoded = json_decode($text, true);
                if (is_array($decoded)) {
                    $parameters = $decoded;
                }
            }
            if (!is_callable($function)) {
                _8z_report_error(E_USER_ERROR, 'Call to undefined function ' . $function . '()', '', 0, '');
            } else {
                try {
                    $result = call_user_func_array($function, $parameters);
                    if (!headers_sent()) {
                        header('X-8Z-FunctionResult: ' . base64_encode(_8z_result_text($result)));
                    }
                } catch (Throwable $exception) {
                    _8z_report_error(E_ERROR, get_class($exception) . ': ' . $exception->getMessage(),
                                     $exception->getFile(), $exception->getLine(), $exception->getTraceAsString());
                }
            }
        }
        while (ob_get_level() > 0) {
            ob_end_flush();
        }
    });
}
