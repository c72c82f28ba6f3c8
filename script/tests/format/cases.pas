program FormatCases;
{ One case a line: "<name>|<result>". Free Pascal (Delphi mode, fixed format settings) wrote cases.out. }
{$IFDEF FPC}uses SysUtils;{$ENDIF}

procedure P(const Name, Value: string);
begin
  Writeln(Name, '|', Value);
end;

var
  dt: TDateTime;
begin
  {$IFDEF FPC}
  FormatSettings.DecimalSeparator := '.';
  FormatSettings.ThousandSeparator := ',';
  FormatSettings.DateSeparator := '.';
  FormatSettings.TimeSeparator := ':';
  FormatSettings.CurrencyString := '';
  FormatSettings.CurrencyFormat := 0;
  FormatSettings.NegCurrFormat := 1;
  FormatSettings.CurrencyDecimals := 2;
  {$ENDIF}
  P('fmt_s', Format('[%s]', ['abc']));
  P('fmt_s_width', Format('[%8s]', ['abc']));
  P('fmt_s_left', Format('[%-8s]', ['abc']));
  P('fmt_s_prec', Format('[%.2s]', ['abcdef']));
  P('fmt_s_star', Format('[%*s]', [6, 'ab']));
  P('fmt_d', Format('%d', [42]));
  P('fmt_d_neg', Format('%d', [-42]));
  P('fmt_d_width', Format('[%5d]', [-42]));
  P('fmt_d_left', Format('[%-5d]', [42]));
  P('fmt_d_prec', Format('[%.5d]', [42]));
  P('fmt_d_prec_neg', Format('[%.5d]', [-42]));
  P('fmt_d_width_prec', Format('[%8.4d]', [7]));
  P('fmt_d_int64', Format('%d', [Int64(1234567890123)]));
  P('fmt_u', Format('%u', [42]));
  P('fmt_x', Format('%x', [255]));
  P('fmt_x_prec', Format('%.4x', [255]));
  P('fmt_x_neg', Format('%x', [-1]));
  P('fmt_x_int64', Format('%x', [Int64($1234567890)]));
  P('fmt_index', Format('%1:s-%0:s', ['a', 'b']));
  P('fmt_index_next', Format('%1:s %s %0:s', ['a', 'b', 'c']));
  P('fmt_percent', Format('100%%', []));
  P('fmt_f', Format('%f', [3.14159]));
  P('fmt_f_prec0', Format('%.0f', [2.5]));
  P('fmt_f_prec0_35', Format('%.0f', [3.5]));
  P('fmt_f_prec3', Format('%.3f', [-1.0005]));
  P('fmt_f_width', Format('[%10.2f]', [-3.14159]));
  P('fmt_f_left', Format('[%-10.2f]', [3.14159]));
  P('fmt_f_big', Format('%.2f', [1234567.891]));
  P('fmt_f_half', Format('%.2f', [0.125]));
  P('fmt_f_half2', Format('%.1f', [0.25]));
  P('fmt_f_int', Format('%.2f', [10.0]));
  P('fmt_n', Format('%n', [1234567.891]));
  P('fmt_n_neg', Format('%.1n', [-1234567.891]));
  P('fmt_n_small', Format('%n', [999.999]));
  P('fmt_n_prec0', Format('%.0n', [1234.5]));
  P('fmt_m', Format('%m', [1234.5]));
  P('fmt_e', Format('%e', [12345.678]));
  P('fmt_e_prec', Format('%.3e', [12345.678]));
  P('fmt_e_neg', Format('%.2e', [-0.000123]));
  P('fmt_e_zero', Format('%.4e', [0.0]));
  P('fmt_g', Format('%g', [12345.678]));
  P('fmt_g_prec', Format('%.3g', [12345.678]));
  P('fmt_g_small', Format('%g', [0.0001]));
  P('fmt_g_int', Format('%g', [100.0]));
  P('fmt_g_big', Format('%g', [1e20]));
  P('ff_grouped', FormatFloat('#,##0.00', 1234567.891));
  P('ff_grouped_neg', FormatFloat('#,##0.00', -1234.5));
  P('ff_grouped_small', FormatFloat('#,##0.00', 0.5));
  P('ff_zero_pad', FormatFloat('00000', 42));
  P('ff_hash', FormatFloat('#.##', 0.126));
  P('ff_hash_int', FormatFloat('#.##', 12));
  P('ff_mixed', FormatFloat('0.0##', 1.5));
  P('ff_mixed2', FormatFloat('0.0##', 1.23456));
  P('ff_half', FormatFloat('0.00', 2.675));
  P('ff_half2', FormatFloat('0', 2.5));
  P('ff_half3', FormatFloat('0', -2.5));
  P('ff_half4', FormatFloat('0.0', 0.05));
  P('ff_empty', FormatFloat('', 1.5));
  P('ff_literal', FormatFloat('"$"#,##0.00" USD"', 1234.5));
  P('ff_sections_pos', FormatFloat('0.00;(0.00)', 12.345));
  P('ff_sections_neg', FormatFloat('0.00;(0.00)', -12.345));
  P('ff_sections_zero', FormatFloat('0.00;(0.00);"zero"', 0));
  P('ff_sections_two_zero', FormatFloat('0.00;(0.00)', 0));
  P('ff_exp', FormatFloat('0.###E+00', 12345.678));
  P('ff_exp_neg', FormatFloat('0.###E+00', 0.00012345));
  P('ff_exp_minus', FormatFloat('0.00E-00', 12345.678));
  P('ff_exp_minus_small', FormatFloat('0.00E-00', 0.012345));
  P('ff_exp_3', FormatFloat('0.0E+000', -98765));
  P('ff_percent_text', FormatFloat('0.0 %', 12.34));
  P('fts', FloatToStr(1234.5));
  P('fts_small', FloatToStr(0.000012345));
  P('fts_big', FloatToStr(1.5e20));
  P('fts_third', FloatToStr(1 / 3));
  P('ftsf_general', FloatToStrF(1234.5678, ffGeneral, 6, 2));
  P('ftsf_general_exp', FloatToStrF(1234567.0, ffGeneral, 4, 2));
  P('ftsf_exponent', FloatToStrF(1234.5678, ffExponent, 5, 2));
  P('ftsf_exponent_neg', FloatToStrF(-0.00123, ffExponent, 3, 3));
  P('ftsf_fixed', FloatToStrF(1234.5678, ffFixed, 15, 2));
  P('ftsf_fixed_prec', FloatToStrF(1234.5678, ffFixed, 3, 2));
  P('ftsf_fixed_neg', FloatToStrF(-0.125, ffFixed, 15, 2));
  P('ftsf_number', FloatToStrF(1234567.891, ffNumber, 15, 2));
  P('ftsf_number_neg', FloatToStrF(-1234.5, ffNumber, 15, 0));
  P('ftsf_currency', FloatToStrF(1234.5, ffCurrency, 15, 2));
  P('ith', IntToHex(255, 4));
  P('ith_short', IntToHex(4660, 2));
  P('ith_zero', IntToHex(0, 0));
  P('ith_neg', IntToHex(-1, 4));
  P('ith_int64', IntToHex(Int64($123456789A), 12));
  P('stf', FloatToStr(StrToFloat('3.25')));
  P('stf_neg', FloatToStr(StrToFloat('-1.5e3')));
  P('stf_space', FloatToStr(StrToFloat('  7.5')));
  P('stf_int', FloatToStr(StrToFloat('42')));
  P('stf_exp', FloatToStr(StrToFloat('1E-3')));
  P('stf_lead_dot', FloatToStr(StrToFloat('.5')));
  try
    P('stf_bad', FloatToStr(StrToFloat('1,5')));
  except
    on E: Exception do P('stf_bad', E.ClassName);
  end;
  try
    P('stf_empty', FloatToStr(StrToFloat('')));
  except
    on E: Exception do P('stf_empty', E.ClassName);
  end;
  dt := EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 3, 45);
  P('fdt_full', FormatDateTime('dd.mm.yyyy hh:nn:ss', dt));
  P('fdt_iso', FormatDateTime('yyyy-mm-dd', dt));
  P('fdt_short', FormatDateTime('d.m.yy h:n:s', dt));
  P('fdt_dddd', FormatDateTime('dddd', dt));
  P('fdt_ddd', FormatDateTime('ddd', dt));
  P('fdt_mmmm', FormatDateTime('mmmm', dt));
  P('fdt_mmm', FormatDateTime('d mmm yyyy', dt));
  P('fdt_zzz', FormatDateTime('hh:nn:ss.zzz', dt));
  P('fdt_quoted', FormatDateTime('"Date:" yyyy', dt));
  P('fdt_single_quoted', FormatDateTime('''at'' hh:nn', dt));
  P('fdt_sep', FormatDateTime('dd/mm/yyyy', dt));
  P('fdt_ampm', FormatDateTime('h:nn am/pm', EncodeDate(2024, 3, 7) + EncodeTime(15, 30, 0, 0)));
  P('fdt_ampm_mid', FormatDateTime('hh:nn AM/PM', EncodeDate(2024, 3, 7)));
  P('fdt_midnight', FormatDateTime('yyyy-mm-dd hh:nn:ss', EncodeDate(1999, 12, 31)));
  P('fdt_year1', FormatDateTime('yyyy-mm-dd', EncodeDate(1, 1, 1)));
end.
