<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns a structure export ("base" with its tables, relations and
     indexes) into an HTML page: one table of fields per table, then the
     relations and the indexes. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/base">
    <html>
      <head>
        <title>Structure</title>
        <style>
          body { font-family: sans-serif; }
          table { border-collapse: collapse; margin-bottom: 1.5em; }
          th, td { border: 1px solid #999; padding: 2px 8px; text-align: left; }
          th { background: #ddd; }
        </style>
      </head>
      <body>
        <h1>Tables</h1>
        <xsl:for-each select="table">
          <h2 class="table"><xsl:value-of select="@name"/></h2>
          <table>
            <tr><th>Field</th><th>Type</th><th>Indexed</th></tr>
            <xsl:for-each select="field">
              <tr>
                <td class="field"><xsl:value-of select="@name"/></td>
                <td><xsl:value-of select="@type"/></td>
                <td><xsl:if test="index_ref">yes</xsl:if></td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:for-each>
        <xsl:if test="relation">
          <h1>Relations</h1>
          <table>
            <tr><th>Many to one</th><th>One to many</th></tr>
            <xsl:for-each select="relation">
              <tr>
                <td class="relation"><xsl:value-of select="@name_Nto1"/></td>
                <td><xsl:value-of select="@name_1toN"/></td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:if>
        <xsl:if test="index">
          <h1>Indexes</h1>
          <table>
            <tr><th>Index</th><th>Fields</th></tr>
            <xsl:for-each select="index">
              <tr>
                <td class="index"><xsl:value-of select="@name"/></td>
                <td>
                  <xsl:for-each select="field_ref">
                    <xsl:value-of select="@table_name"/><xsl:value-of select="table_ref/@name"/>
                    <xsl:text>.</xsl:text><xsl:value-of select="@name"/>
                    <xsl:if test="position() != last()"><xsl:text>, </xsl:text></xsl:if>
                  </xsl:for-each>
                </td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:if>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
