/* The grammar of the language's methods: blocks, statements, expressions
   and object syntax over the tokens of tokenized code. Each action builds
   the parse tree in the parser configuration (V8ZParseTree.h); the error
   rules record syntax errors and let the parse go on at the next line.
   Generated at build time into a pure LALR(1) parser with full LAC. */

%code requires {
class V8ZParseTreeNode;
class V8ZParserConfig;
}

%code {
#include "language/parser/detail/V8ZParseTree.h"

/* The state stack is never enlarged: 200 entries bound the nesting of
   blocks and expressions; the lookahead-correction stack grows from 20 up
   to YYMAXDEPTH entries. Either one full ends the parse with result 2. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define yyoverflow(msg, ss, sss, vs, vss, size) goto yyexhaustedlab

/* Nodes belong to the configuration: destroying symbols frees nothing. */
static void yyerror(V8ZParserConfig*, const char*) {}

namespace {

V8ZParseTreeNode* NewKind(V8ZParserConfig* c, unsigned char k) { return new V8ZParseTreeNode(c, k, -1, -1); }
V8ZParseTreeNode* NewList(V8ZParserConfig* c) { return NewKind(c, unused); }
V8ZParseTreeNode* NewMissing(V8ZParserConfig* c) { return NewKind(c, errchar); }
V8ZParseTreeNode* NewRange(V8ZParserConfig* c, long a, long b)
{
    return new V8ZParseTreeNode(c, tokenErrorRange, int(a), int(b));
}
V8ZParseTreeNode* NewFalse(V8ZParserConfig* c)
{
    auto* node = new V8ZParseTreeNode(c, gram_detail::CommandToken(215), 0);
    node->fTokenIndex = -1;
    return node;
}
long IndexOf(const V8ZParseTreeNode* n) { return n != nullptr ? long(n->fTokenIndex) : -1; }
void Partner(V8ZParseTreeNode* a, V8ZParseTreeNode* b)
{
    if (a != nullptr)
        a->SetPartner(b);
}
void Error(V8ZParserConfig* c, V8ZParseTreeNode* n) { c->AddError(n, 1); }

/* The node an error line's error is attached to. An error seen at the
   DOT half of a member token has no node of its own: the first token of
   the line stands for it, with the line the error was on. */
V8ZParseTreeNode* ErrorLineNode(V8ZParserConfig* c, V8ZParseTreeNode* value, int lineStart)
{
    if (value != nullptr)
        return value;
    const size_t index = size_t(lineStart) < c->fTokens.size() ? size_t(lineStart) : c->fTokens.size() - 1;
    auto* node = new V8ZParseTreeNode(c, c->fTokens[index], (unsigned long)index);
    node->fLine = c->fLine > 1 ? c->fLine - 1 : 1;
    return node;
}

}  // namespace
}

%define api.pure full
%define api.value.type {V8ZParseTreeNode*}
%define parse.lac full
%define parse.error simple
%parse-param {V8ZParserConfig* config}
%lex-param {V8ZParserConfig* config}

%token END 0
%token CONSTANTE XCRITERE LOCALVAR GLOBGLOBVAR PARAMETRE PARAMDECL VARIAB TOKENMEMBER TOKENVARIABLE
%token XPROC EXTERN8Z FONCTION POUR FINPOUR FOREACH ENDFOREACH REPETER JUSQUA TANTQUE FINTANT
%token SI SINON FINSI USE ENDUSE CASEOF DEUXPOINT ENDCASE VIRGULE ASSIGNE POINTEUR PARENG PAREND
%token LEFTBRACKET RIGHTBRACKET LEFT_SUBSCRIPT RIGHT_SUBSCRIPT LEFTSTRING RIGHTSTRING COMMENT ERRCHAR
%token XCONSTANT BEGINSQL ENDSQL CODESQL
%token PLUS MOINS DIVISE MULTIPLIE PUISSANCE DIVENT XMODULO HOMOTHORIZ HOMOTVERTI SHIFTRIGHTBOOL
%token SHIFTLEFTBOOL BITSETBOOL BITCLEARBOOL BITTESTBOOL INFBOOL SUPBOOL EGALBOOL DIFBOOL ETBOOL
%token OUBOOL INFEGAL SUPEGAL XORBOOL NOTBOOL FOURCHBOOL _TRUE _FALSE DOT NONE EOL
%token START_STATEMENT START_METHOD START_LOOP_HEADER START_LOOP_TRAILER START_BRANCH_HEADER
%token START_BRANCH_TRAILER START_LINE UNARY

%left INFBOOL SUPBOOL EGALBOOL DIFBOOL INFEGAL SUPEGAL
%left PLUS MOINS DIVISE MULTIPLIE PUISSANCE DIVENT XMODULO HOMOTHORIZ HOMOTVERTI SHIFTRIGHTBOOL SHIFTLEFTBOOL BITSETBOOL BITCLEARBOOL BITTESTBOOL ETBOOL OUBOOL XORBOOL
%left UNARY

%start start

%%

start
    : START_METHOD method { config->fRoot = $2; }
    | START_STATEMENT statement_line { config->fRoot = $2; }
    | START_LOOP_HEADER loop_header { config->fRoot = $2; }
    | START_LOOP_TRAILER loop_trailer { config->fRoot = $2; }
    | START_BRANCH_HEADER branch_header { config->fRoot = $2; }
    | START_BRANCH_TRAILER branch_trailer { config->fRoot = $2; }
    | START_LINE line { config->fRoot = $2; }
    ;

loop_header : tantque_header | repeter_header | pour_header ;
branch_header : si_header | sinon_header | case_of_header | case_header ;
loop_trailer : tantque_trailer | repeter_trailer | pour_trailer ;
branch_trailer : si_trailer | case_of_trailer ;

line
    : branch_trailer | loop_trailer | branch_header | loop_header | statement_line | sql_header
    | sql_trailer | sql_line | foreach_header | foreach_trailer | use_header | use_trailer
    ;

method : block_list ;

block_list
    : block_list block { ListConcat($1, $2); }
    | %empty { $$ = NewList(config); }
    ;

block
    : statement_line
    | loop
    | branch
    | use_block
    | sql_header sql_stmts sql_trailer { Unary($1, $2); Partner($1, $3); }
    | sql_header sql_stmts END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    ;

use_block
    : use_header block_list use_trailer { Binary($1, $2, $3); Partner($1, $3); }
    | use_header block_list END { Binary($1, $2, NewMissing(config)); Partner($1, NewMissing(config)); }
    ;

use_header : USE PARENG expression PAREND { Unary($1, $3); config->AddLine($1); } _EOL ;
use_trailer : ENDUSE { config->AddLine($1); } _EOL ;
sql_header : BEGINSQL { config->AddLine($1); } _EOL ;
sql_trailer : ENDSQL { config->AddLine($1); } _EOL ;
sql_line : _code_sql { config->AddLine($1); } _EOL ;

_code_sql
    : CODESQL { $$ = NewList(config); Unary($$, $1); }
    | _code_sql CODESQL { Unary($1, $2); }
    ;

sql_stmts
    : sql_stmts sql_line { Unary($1, $2); }
    | %empty { $$ = NewList(config); }
    ;

loop
    : tantque_header block_list tantque_trailer { Unary($1, $2); Partner($1, $3); }
    | repeter_header block_list repeter_trailer { Unary($1, $2); ManageRepeterConditionOwnership($1, $3); Partner($1, $3); }
    | pour_header block_list pour_trailer { Unary($1, $2); Partner($1, $3); }
    | foreach_header block_list foreach_trailer { Unary($1, $2); Partner($1, $3); }
    | tantque_header block_list END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    | repeter_header block_list END {
          V8ZParseTreeNode* t = NewKind(config, jusqua);
          Unary(t, NewFalse(config));
          Unary($1, $2);
          ManageRepeterConditionOwnership($1, t);
          Partner($1, t);
          Error(config, $1);
      }
    | pour_header block_list END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    | foreach_header block_list END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    | FOREACH error TANTQUE expression _EOL block_list foreach_trailer {
          Unary($3, $4);
          config->AddLine($3);
          Unary($3, $6);
          $$ = $3;
          Partner($3, NewMissing(config));
          Error(config, $1);
      }
    | FOREACH error JUSQUA expression _EOL block_list foreach_trailer {
          $$ = NewKind(config, repeter);
          config->AddLine($$);
          Unary($$, $6);
          Unary($3, $4);
          ManageRepeterConditionOwnership($$, $3);
          Partner($$, $3);
          Error(config, $1);
      }
    | FOREACH error _EOL block_list foreach_trailer {
          $$ = NewKind(config, tantque);
          Unary($$, NewFalse(config));
          config->AddLine($$);
          Unary($$, $4);
          Partner($$, NewMissing(config));
          Error(config, $1);
      }
    ;

tantque_header : TANTQUE expression { Unary($1, $2); config->AddLine($1); } _EOL ;
repeter_header : REPETER { config->AddLine($1); } _EOL ;

pour_header
    : POUR PARENG left_val VIRGULE expression VIRGULE expression PAREND _EOL {
          Control($1, 3, $3, $5, $7); config->AddLine($1); }
    | POUR PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND _EOL {
          Control($1, 4, $3, $5, $7, $9); config->AddLine($1); }
    | POUR PARENG left_val VIRGULE expression VIRGULE expression PAREND error _EOL {
          Control($1, 3, $3, $5, $7); Error(config, $1); config->AddLine($1); }
    | POUR error _EOL {
          Unary($1, NewRange(config, IndexOf($1) + 1, config->fPosition)); Error(config, $1); config->AddLine($1); }
    ;

foreach_header
    : FOREACH PARENG left_val VIRGULE expression PAREND _EOL {
          Control($1, 2, $3, $5); config->AddLine($1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND _EOL {
          Control($1, 3, $3, $5, $7); config->AddLine($1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND _EOL {
          Control($1, 4, $3, $5, $7, $9); config->AddLine($1); }
    | foreach_while_or_until
    | foreach_header_error
    ;

while_or_until : TANTQUE | JUSQUA ;

foreach_while_or_until
    : FOREACH PARENG left_val VIRGULE expression PAREND while_or_until expression _EOL {
          Unary($7, $8); Control($1, 3, $3, $5, $7); config->AddLine($1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND while_or_until expression _EOL {
          Unary($9, $10); Control($1, 4, $3, $5, $7, $9); config->AddLine($1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND while_or_until expression _EOL {
          Unary($11, $12); Control($1, 5, $3, $5, $7, $9, $11); config->AddLine($1); }
    | foreach_while_or_until_error
    ;

foreach_header_error
    : FOREACH PARENG left_val VIRGULE expression PAREND error _EOL {
          Control($1, 2, $3, $5); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND error _EOL {
          Control($1, 3, $3, $5, $7); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND error _EOL {
          Control($1, 4, $3, $5, $7, $9); config->AddLine($1); Error(config, $1); }
    ;

foreach_while_or_until_error
    : FOREACH PARENG left_val VIRGULE expression PAREND while_or_until error _EOL {
          Unary($7, NewFalse(config)); Control($1, 3, $3, $5, $7); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression PAREND error while_or_until expression _EOL {
          Unary($8, $9); Control($1, 3, $3, $5, $8); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression PAREND error while_or_until error _EOL {
          Unary($8, NewFalse(config)); Control($1, 3, $3, $5, $8); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND while_or_until error _EOL {
          Unary($9, NewFalse(config)); Control($1, 4, $3, $5, $7, $9); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND error while_or_until expression _EOL {
          Unary($10, $11); Control($1, 4, $3, $5, $7, $10); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression PAREND error while_or_until error _EOL {
          Unary($10, NewFalse(config)); Control($1, 4, $3, $5, $7, $10); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND while_or_until error _EOL {
          Unary($11, NewFalse(config)); Control($1, 5, $3, $5, $7, $9, $11); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND error while_or_until expression _EOL {
          Unary($12, $13); Control($1, 5, $3, $5, $7, $9, $12); config->AddLine($1); Error(config, $1); }
    | FOREACH PARENG left_val VIRGULE expression VIRGULE expression VIRGULE expression PAREND error while_or_until error _EOL {
          Unary($12, NewFalse(config)); Control($1, 5, $3, $5, $7, $9, $12); config->AddLine($1); Error(config, $1); }
    ;

tantque_trailer : FINTANT { config->AddLine($1); } _EOL ;
repeter_trailer
    : JUSQUA expression { config->AddLine($1); Unary($1, $2); } _EOL
    | JUSQUA error _EOL {
          config->AddLine($1); Unary($1, NewRange(config, IndexOf($1) + 1, config->fPosition)); Error(config, $1); }
    ;
pour_trailer : FINPOUR { config->AddLine($1); } _EOL ;
foreach_trailer : ENDFOREACH { config->AddLine($1); } _EOL ;

branch
    : si_header block_list si_trailer { Unary($1, $2); Partner($1, $3); }
    | si_header block_list sinon_header block_list si_trailer { Binary($1, $2, $3); Unary($3, $4); Partner($1, $5); }
    | case_of
    | si_header block_list sinon_header block_list END {
          Binary($1, $2, $3); Unary($3, $4); Partner($1, NewMissing(config)); Error(config, $1); }
    | si_header block_list END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    ;

si_header
    : SI expression { Unary($1, $2); config->AddLine($1); } _EOL
    | SI error _EOL {
          Unary($1, NewRange(config, IndexOf($1) + 1, IndexOf($3) - 1)); Error(config, $1); config->AddLine($1); }
    ;
si_trailer : FINSI { config->AddLine($1); } _EOL ;
sinon_header : SINON { config->AddLine($1); } _EOL ;

case_of
    : case_of_header case_of_block_lst case_of_trailer { Unary($1, $2); Partner($1, $3); }
    | case_of_header case_of_block_lst sinon_header block_list case_of_trailer {
          Binary($1, $2, $3); Unary($3, $4); Partner($1, $5); }
    | case_of_header sinon_header block_list case_of_trailer {
          Binary($1, NewList(config), $2); Unary($2, $3); Partner($1, $4); }
    | case_of_header case_of_trailer { Partner($1, $2); }
    | case_of_header case_of_block_lst sinon_header block_list END {
          Binary($1, $2, $3); Unary($3, $4); Partner($1, NewMissing(config)); Error(config, $1); }
    | case_of_header case_of_block_lst END { Unary($1, $2); Partner($1, NewMissing(config)); Error(config, $1); }
    | case_of_header sinon_header block_list END {
          Binary($1, NewList(config), $2); Unary($2, $3); Partner($1, NewMissing(config)); Error(config, $1); }
    | case_of_header END { Partner($1, NewMissing(config)); Error(config, $1); }
    ;

case_of_header
    : CASEOF Empty_Block_Lst {
          Unary($1, $2);
          if ($2 != nullptr)
              config->AddLines($2->fChildren);
          config->SetLine($1, $1->fLine);
          $1->fIsLine = true;
      }
    ;
case_of_trailer : ENDCASE { config->AddLine($1); } _EOL ;
case_of_block : case_header block_list { Unary($1, $2); } ;
case_header
    : DEUXPOINT expression _EOL { Unary($1, $2); config->AddLine($1); }
    | DEUXPOINT error _EOL {
          Unary($1, NewRange(config, IndexOf($1) + 1, config->fPosition)); config->AddLine($1); Error(config, $1); }
    ;
case_of_block_lst
    : case_of_block_lst case_of_block { Unary($1, $2); }
    | case_of_block { $$ = NewList(config); Unary($$, $1); }
    ;

statement_line
    : assignment { config->AddLine($1); } _EOL
    | expression { config->AddLine($1); } _EOL
    | _EOL { config->AddLine($1); }
    | error _EOL {
          const int lineStart = config->GetCurrentLineStartIndex();
          $$ = NewRange(config, lineStart, config->fPosition);
          config->AddLine($$);
          config->AddError(ErrorLineNode(config, $1, lineStart), 1);
          yyerrok;
      }
    ;

_EOL
    : EOL { ++config->fLine; }
    | VIRGULE EOL { $$ = $2; ++config->fLine; }
    | _comment EOL { $$ = NewList(config); Binary($$, $1, $2); ++config->fLine; }
    | VIRGULE _comment EOL { $$ = NewList(config); Binary($$, $2, $3); ++config->fLine; }
    ;

Empty_Block_Lst
    : Empty_Block_Lst _EOL { Unary($1, $2); }
    | _EOL { $$ = NewList(config); Unary($$, $1); }
    ;

assignment : left_val ASSIGNE expression { Binary($2, $1, $3); $$ = $2; } ;

left_val
    : addressable
    | left_val LEFTSTRING expression RIGHTSTRING { Binary($2, $1, $3); $$ = $2; }
    | dereferenced_pointer
    | PARENG left_val PAREND { $$ = $2; }
    | obj_expression
    | right_val_might_be_object LEFTSTRING expression RIGHTSTRING { Binary($2, $1, $3); $$ = $2; }
    ;

obj_expression
    : left_val DOT TOKENMEMBER { $$ = NewKind(config, tokenMember); Binary($$, $1, $3); }
    | right_val_might_be_object DOT TOKENMEMBER { $$ = NewKind(config, tokenMember); Binary($$, $1, $3); }
    | left_val LEFT_SUBSCRIPT expression RIGHT_SUBSCRIPT { $$ = NewKind(config, tokenLeftSubscript); Binary($$, $1, $3); }
    | right_val_might_be_object LEFT_SUBSCRIPT expression RIGHT_SUBSCRIPT {
          $$ = NewKind(config, tokenLeftSubscript); Binary($$, $1, $3); }
    | obj_expression PARENG expr_arg_list PAREND { $$ = NewKind(config, tokenObjectCall); Binary($$, $1, $3); }
    | obj_expression PARENG PAREND { $$ = NewKind(config, tokenObjectCall); Unary($$, $1); }
    ;

dereferenced_pointer
    : left_val POINTEUR { Binary($2, $1, NewList(config)); $$ = $2; }
    | right_val_might_be_object POINTEUR { Binary($2, $1, NewList(config)); $$ = $2; }
    | wrapped_address POINTEUR { Binary($2, $1, NewList(config)); $$ = $2; }
    ;

LValue_can_be_array : var_can_be_array | dereferenced_pointer ;
addressable : var | array_or_blob_element ;

array_or_blob_element
    : LValue_can_be_array LEFTBRACKET expression RIGHTBRACKET { Binary($2, $1, $3); $$ = $2; }
    | _param LEFTBRACKET expression RIGHTBRACKET { Binary($2, $1, $3); $$ = $2; }
    | XCRITERE LEFTBRACKET expression RIGHTBRACKET { Binary($2, $1, $3); $$ = $2; }
    | LValue_can_be_array LEFTBRACKET expression RIGHTBRACKET LEFTBRACKET expression RIGHTBRACKET {
          Binary($2, $1, $3); Binary($5, $2, $6); $$ = $5; }
    ;

right_val_might_be_object
    : call
    | PARENG right_val_might_be_object PAREND { $$ = $2; }
    ;

right_val_might_be_ref : right_val_might_be_object | address | wrapped_address ;

address
    : POINTEUR addressable { Binary($1, NewList(config), $2); }
    | POINTEUR error { Binary($1, NewList(config), NewMissing(config)); Error(config, $1); yyclearin; yyerrok; }
    | POINTEUR obj_expression { Binary($1, NewList(config), $2); config->AddError($2, -10717); }
    ;

wrapped_address
    : PARENG address PAREND { Unary($1, $2); }
    | PARENG wrapped_address PAREND { $$ = $2; }
    ;

right_val_cst
    : CONSTANTE
    | XCONSTANT
    | CONSTANTE LEFTSTRING expression RIGHTSTRING { Binary($2, $1, $3); $$ = $2; }
    | _TRUE
    | _FALSE
    | PARENG right_val_cst PAREND { $$ = $2; }
    ;

right_val : right_val_cst | right_val_might_be_ref ;

operator_expression
    : expression PLUS expression { Binary($2, $1, $3); $$ = $2; }
    | expression MOINS expression { Binary($2, $1, $3); $$ = $2; }
    | expression DIVISE expression { Binary($2, $1, $3); $$ = $2; }
    | expression MULTIPLIE expression { Binary($2, $1, $3); $$ = $2; }
    | expression PUISSANCE expression { Binary($2, $1, $3); $$ = $2; }
    | expression DIVENT expression { Binary($2, $1, $3); $$ = $2; }
    | expression XMODULO expression { Binary($2, $1, $3); $$ = $2; }
    | expression HOMOTHORIZ expression { Binary($2, $1, $3); $$ = $2; }
    | expression HOMOTVERTI expression { Binary($2, $1, $3); $$ = $2; }
    | expression SHIFTRIGHTBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression SHIFTLEFTBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression BITSETBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression BITCLEARBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression BITTESTBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | MOINS expression %prec UNARY { Unary($1, $2); }
    | PLUS expression %prec UNARY { Unary($1, $2); }
    | expression INFBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression SUPBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression EGALBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression DIFBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression INFEGAL expression { Binary($2, $1, $3); $$ = $2; }
    | expression SUPEGAL expression { Binary($2, $1, $3); $$ = $2; }
    | expression ETBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression OUBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | expression XORBOOL expression { Binary($2, $1, $3); $$ = $2; }
    | NOTBOOL expression %prec UNARY { Unary($1, $2); }
    | PARENG operator_expression PAREND { Unary($1, $2); }
    ;

expression : right_val | left_val | operator_expression ;

call
    : func PARENG expr_arg_list PAREND { Unary($1, $3); }
    | func
    | func PARENG PAREND
    | command
    ;

command
    : FONCTION PARENG extended_arg_list PAREND { Unary($1, $3); }
    | FONCTION
    | FONCTION PARENG PAREND
    ;

extended_arg_list
    : argument { $$ = NewKind(config, lastTokenConst); Unary($$, $1); }
    | extended_arg_list VIRGULE argument { Unary($1, $3); }
    | extended_arg_list VIRGULE comparaison expression { Binary($1, $3, $4); }
    ;

argument : expression | operation | assignment ;

expr_arg_list
    : expression { $$ = NewKind(config, lastTokenConst); Unary($$, $1); }
    | expr_arg_list VIRGULE expression { Unary($1, $3); }
    ;

_comment
    : COMMENT { $$ = NewList(config); Unary($$, $1); }
    | _comment COMMENT { Unary($1, $2); }
    ;

_param
    : PARAMETRE
    | PARAMDECL LEFTBRACKET expression RIGHTBRACKET { Unary($1, $3); }
    ;

func : XPROC | EXTERN8Z ;

var : GLOBGLOBVAR | _param | VARIAB | XCRITERE | LOCALVAR | TOKENVARIABLE ;

var_can_be_array : GLOBGLOBVAR | VARIAB | LOCALVAR ;

operation
    : PLUS | MOINS | DIVISE | MULTIPLIE | PUISSANCE | DIVENT | XMODULO | HOMOTHORIZ | HOMOTVERTI
    | SHIFTRIGHTBOOL | SHIFTLEFTBOOL | BITSETBOOL | BITCLEARBOOL | BITTESTBOOL | INFBOOL | SUPBOOL
    | EGALBOOL | DIFBOOL | ETBOOL | OUBOOL | INFEGAL | SUPEGAL | XORBOOL
    ;

comparaison : INFBOOL | SUPBOOL | EGALBOOL | DIFBOOL | ETBOOL | OUBOOL | INFEGAL | SUPEGAL | XORBOOL ;

%%
